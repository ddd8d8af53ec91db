#include "routines/SystemReasons.h"

#include <cerrno>

namespace nachtwache {

namespace {

struct Reason {
    int errorNumber;
    const char16_t *text;
};

// The faults that files, folders and the disk give in practice.
constexpr Reason Reasons[] = {
    {EINTR, u"Unterbrochen"},
    {ENOENT, u"Datei oder Ordner nicht vorhanden"},
    {EACCES, u"Keine Berechtigung"},
    {EPERM, u"Vorgang nicht erlaubt"},
    {EROFS, u"Nur lesbares Dateisystem"},
    {ENOSPC, u"Kein Platz mehr auf dem Gerät"},
    {EDQUOT, u"Speicherkontingent überschritten"},
    {EFBIG, u"Datei zu groß"},
    {EMFILE, u"Zu viele offene Dateien"},
    {ENFILE, u"Zu viele offene Dateien im System"},
    {EIO, u"Ein-/Ausgabefehler"},
    {EISDIR, u"Ist ein Ordner"},
    {ENAMETOOLONG, u"Dateiname zu lang"},
    {ELOOP, u"Zu viele Ebenen symbolischer Verknüpfungen"},
    {EXDEV, u"Nicht über Dateisystemgrenzen hinweg möglich"},
    {EBUSY, u"Gerät oder Ressource belegt"},
    {ENOTDIR, u"Ist kein Ordner"},
    {ETXTBSY, u"Programmdatei wird gerade benutzt"},
    {EINVAL, u"Ungültiges Argument"},
    {ENOMEM, u"Nicht genügend Speicher"},
};

}  // namespace

QString GermanSystemReason(int errorNumber) {
    for (const Reason &reason : Reasons) {
        if (reason.errorNumber == errorNumber) {
            return QString::fromUtf16(reason.text);
        }
    }
    return QStringLiteral("Systemfehler %1").arg(errorNumber);
}

}  // namespace nachtwache
