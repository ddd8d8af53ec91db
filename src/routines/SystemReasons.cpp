#include "routines/SystemReasons.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

#include "routines/UiLanguage.h"

namespace nachtwache {

namespace {

struct Reason {
    int errorNumber;
    const char *text;
};

// The faults that files, folders and the disk give in practice.
constexpr Reason Reasons[] = {
    {EINTR, QT_TRANSLATE_NOOP("SystemReasons", "Unterbrochen")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemReasons", "Datei oder Ordner nicht vorhanden")},
    {EACCES, QT_TRANSLATE_NOOP("SystemReasons", "Keine Berechtigung")},
    {EPERM, QT_TRANSLATE_NOOP("SystemReasons", "Vorgang nicht erlaubt")},
    {EROFS, QT_TRANSLATE_NOOP("SystemReasons", "Nur lesbares Dateisystem")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemReasons", "Kein Platz mehr auf dem Gerät")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemReasons", "Speicherkontingent überschritten")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemReasons", "Datei zu groß")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemReasons", "Zu viele offene Dateien")},
    {ENFILE, QT_TRANSLATE_NOOP("SystemReasons", "Zu viele offene Dateien im System")},
    {EIO, QT_TRANSLATE_NOOP("SystemReasons", "Ein-/Ausgabefehler")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemReasons", "Ist ein Ordner")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemReasons", "Dateiname zu lang")},
    {ELOOP, QT_TRANSLATE_NOOP("SystemReasons", "Zu viele Ebenen symbolischer Verknüpfungen")},
    {EXDEV, QT_TRANSLATE_NOOP("SystemReasons", "Nicht über Dateisystemgrenzen hinweg möglich")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemReasons", "Gerät oder Ressource belegt")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemReasons", "Ist kein Ordner")},
    {ETXTBSY, QT_TRANSLATE_NOOP("SystemReasons", "Programmdatei wird gerade benutzt")},
    {EINVAL, QT_TRANSLATE_NOOP("SystemReasons", "Ungültiges Argument")},
    {ENOMEM, QT_TRANSLATE_NOOP("SystemReasons", "Nicht genügend Speicher")},
};

const Reason *KnownReason(int errorNumber) {
    for (const Reason &reason : Reasons) {
        if (reason.errorNumber == errorNumber) {
            return &reason;
        }
    }
    return nullptr;
}

const char *ReasonSource(int errorNumber) {
    const Reason *known = KnownReason(errorNumber);
    return known != nullptr ? known->text : QT_TRANSLATE_NOOP("SystemReasons", "Systemfehler %1");
}

// Only the text for numbers without one of their own names the number.
QString WithNumber(const QString &text, int errorNumber) {
    return text.contains(u"%1") ? text.arg(errorNumber) : text;
}

}  // namespace

QString GermanSystemReason(int errorNumber) {
    return WithNumber(QString::fromUtf8(ReasonSource(errorNumber)), errorNumber);
}

QString SystemReasonText(int errorNumber) {
    // The C library describes every other fault in English, whatever the locale.
    if (ProgramLanguage() == UiLanguage::English && KnownReason(errorNumber) == nullptr) {
        if (const char *description = ::strerrordesc_np(errorNumber)) {
            return QString::fromUtf8(description);
        }
    }
    return WithNumber(QCoreApplication::translate("SystemReasons", ReasonSource(errorNumber)),
                      errorNumber);
}

}  // namespace nachtwache
