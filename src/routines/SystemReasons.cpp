/*
 * Maps errno values to German reason texts held in one table, each marked with QT_TRANSLATE_NOOP
 * so the table keeps the German source while the translation tools can still collect it.
 * GermanSystemReason always returns that German source. SystemReasonText passes it through the
 * installed translators, and for English it uses the C library's description for numbers the table
 * lacks. Numbers without an entry share one text whose %1 is filled with the number. Both
 * functions go through KnownReason and ReasonSource, so a row added to the table reaches both.
 */
#include "routines/SystemReasons.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstring>

#include "routines/UiLanguage.h"

namespace nachtwache {

namespace {

// One table row: an errno value and its German source text, which is also the key that
// QCoreApplication::translate looks up in the "SystemReasons" context.
struct Reason {
    int errorNumber;
    const char *text;
};

// Every fault that opening, reading, writing, naming and syncing a file, a pipe, a
// terminal or a descriptor can give here; others are named by their number.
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
    {EPIPE, QT_TRANSLATE_NOOP("SystemReasons", "Der Leser der Pipe hat sie geschlossen")},
    {EBADF, QT_TRANSLATE_NOOP("SystemReasons", "Ungültiger Dateideskriptor")},
    {EAGAIN, QT_TRANSLATE_NOOP("SystemReasons", "Ressource vorübergehend nicht verfügbar")},
    {ENXIO, QT_TRANSLATE_NOOP("SystemReasons", "Gerät oder Adresse nicht vorhanden")},
    {ENODEV, QT_TRANSLATE_NOOP("SystemReasons", "Gerät nicht vorhanden")},
    {ESPIPE, QT_TRANSLATE_NOOP("SystemReasons", "Keine Positionierung möglich")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemReasons", "Datei existiert bereits")},
    {ENOTEMPTY, QT_TRANSLATE_NOOP("SystemReasons", "Ordner ist nicht leer")},
    {EMLINK, QT_TRANSLATE_NOOP("SystemReasons", "Zu viele Verknüpfungen")},
    {EOVERFLOW, QT_TRANSLATE_NOOP("SystemReasons", "Wert zu groß für den Datentyp")},
    {EOPNOTSUPP, QT_TRANSLATE_NOOP("SystemReasons", "Vorgang nicht unterstützt")},
    {ENOSYS, QT_TRANSLATE_NOOP("SystemReasons", "Funktion nicht implementiert")},
    {ENOTTY, QT_TRANSLATE_NOOP("SystemReasons", "Unpassender Steuerbefehl für das Gerät")},
    {ESTALE, QT_TRANSLATE_NOOP("SystemReasons", "Veralteter Dateiverweis")},
    {EUCLEAN, QT_TRANSLATE_NOOP("SystemReasons", "Dateisystem muss bereinigt werden")},
    {ENOLCK, QT_TRANSLATE_NOOP("SystemReasons", "Keine Sperren verfügbar")},
    {EFAULT, QT_TRANSLATE_NOOP("SystemReasons", "Ungültige Adresse")},
    {ECONNRESET, QT_TRANSLATE_NOOP("SystemReasons", "Verbindung vom Gegenüber zurückgesetzt")},
    {ENOTCONN, QT_TRANSLATE_NOOP("SystemReasons", "Nicht verbunden")},
    {ETIMEDOUT, QT_TRANSLATE_NOOP("SystemReasons", "Zeitüberschreitung")},
};

// Searches the table from the top, so the first row with a matching value wins. Returns nullptr
// for any number not in the table, such as 0 or a negative value.
const Reason *KnownReason(int errorNumber) {
    for (const Reason &reason : Reasons) {
        if (reason.errorNumber == errorNumber) {
            return &reason;
        }
    }
    return nullptr;
}

// Gives the German source text, still untranslated: the row's own text, or the shared
// "Systemfehler %1" text with its placeholder still unfilled.
const char *ReasonSource(int errorNumber) {
    const Reason *known = KnownReason(errorNumber);
    return known != nullptr ? known->text : QT_TRANSLATE_NOOP("SystemReasons", "Systemfehler %1");
}

// Only the text for numbers without one of their own names the number.
QString WithNumber(const QString &text, int errorNumber) {
    // Only texts that hold a placeholder get the number. EACCES gives "Keine Berechtigung"
    // unchanged, while 9999 gives "Systemfehler 9999". A translation that keeps %1 is filled the
    // same way.
    return text.contains(u"%1") ? text.arg(errorNumber) : text;
}

}  // namespace

// Ignores the program language and any installed translators. The source is decoded as UTF-8
// because the table's texts hold umlauts, as in "Gerät".
QString GermanSystemReason(int errorNumber) {
    return WithNumber(QString::fromUtf8(ReasonSource(errorNumber)), errorNumber);
}

// Only English with a number outside the table takes the C library's path. strerrordesc_np returns
// null for a number it does not know, and the code then falls through to the numbered text.
QString SystemReasonText(int errorNumber) {
    // The C library describes every other fault in English, whatever the locale.
    if (ProgramLanguage() == UiLanguage::English && KnownReason(errorNumber) == nullptr) {
        if (const char *description = ::strerrordesc_np(errorNumber)) {
            return QString::fromUtf8(description);
        }
    }
    // Translates with the German source as the key. Without a loaded English translation,
    // translate returns that source unchanged, so German text results.
    return WithNumber(QCoreApplication::translate("SystemReasons", ReasonSource(errorNumber)),
                      errorNumber);
}

}  // namespace nachtwache
