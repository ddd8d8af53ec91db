/*
 * Turns a Refusal into the sentence that is shown. SourceTemplate maps each reason to its
 * untranslated text, and SentenceTemplate translates it in the "Refusal" context. Sentence then
 * expands the escaped line feeds and fills %1 with the shown file name and %2 with the value that
 * suits the reason. Only Incompatible is built at run time, from the product name and version.
 * Cancelled and Interrupted yield an empty sentence. The helpers for the file kind, the system's
 * reason and the shown name are also called on their own.
 */
#include "run/Refusal.h"

#include <sys/stat.h>

#include <QCoreApplication>

#include "routines/ProductInfo.h"
#include "routines/SystemReasons.h"
#include "routines/TextRoutines.h"
#include "routines/VersionRoutines.h"
#include "routines/VisibleText.h"

namespace nachtwache {

namespace {

// Passed to AppVersionText for the version named in the incompatible message.
constexpr std::int32_t BareMajorMinor = 257;

// Every table entry is marked with QT_TRANSLATE_NOOP in this same context, so the lookup at run
// time finds the text the marking extracted.
QString Translated(const char *source) {
    return QCoreApplication::translate("Refusal", source);
}

// No blank between the product and its version: "mit Nachtwache2.1 verschlüsselt".
QString IncompatibleTemplate() {
    // The strings hold a backslash followed by n, not line feeds; Sentence turns them into breaks
    // through ExpandEscapes.
    return Translated(QT_TRANSLATE_NOOP("Refusal",
                                        "Die ausgewählte Datei wurde nicht mit %1 verschlüsselt "
                                        "oder\\nist mit Ihrer Programmversion nicht "
                                        "kompatibel.\\n\\nDas Programm wird daher beendet."))
        .arg(QString::fromLatin1(ProductName) + AppVersionText(BareMajorMinor));
}

// Returns the untranslated source text so the caller translates it later. It returns nullptr for
// reasons that have no sentence of their own.
const char *SourceTemplate(Reason reason) {
    switch (reason) {
        case Reason::OneFileOnly:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Bitte immer nur jeweils eine Datei bearbeiten lassen, nicht mehrere auf "
                "einmal.");
        case Reason::IsFolder:
            return QT_TRANSLATE_NOOP("Refusal", "%1 ist ein Ordner.");
        // Here %2 is filled by FileKindName from the refusal's fileType.
        case Reason::NotRegularFile:
            return QT_TRANSLATE_NOOP("Refusal",
                                     "%1 ist keine gewöhnliche Datei (%2); für eine Pipe: -");
        case Reason::NotContainer:
            return QT_TRANSLATE_NOOP("Refusal", "%1 ist kein Nachtwache-Container.");
        case Reason::UnknownContainer:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "%1 ist ein Nachtwache-Container einer Version, die dieses Programm nicht "
                "lesen kann.");
        case Reason::NoSuchFile:
            return QT_TRANSLATE_NOOP("Refusal", "Die Datei\\n%1\\ngibt es nicht.");
        case Reason::NoAccess:
            return QT_TRANSLATE_NOOP("Refusal", "Auf die Datei\\n%1\\nbesteht kein Zugriff:\\n%2");
        case Reason::NoPlainName:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Aus dem Namen\\n%1\\nlässt sich kein Name für die entschlüsselte Datei bilden, "
                "weil vor \".nachtwache\" kein Name steht (nichts, \".\" oder \"..\")."
                "\\n\\nBitte benennen Sie die Datei um, zum "
                "Beispiel in \"Datei.nachtwache\".");
        case Reason::OutputTaken:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Den Namen\\n%1\\ngibt es schon; Vorhandenes wird nie überschrieben.\\n\\nEs "
                "wurde nichts geschrieben.");
        // For these sentences %2 is the system's reason for errorNumber, through SecondValue.
        case Reason::CannotRead:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nkonnte nicht gelesen werden:\\n%2\\n\\nEs wurde nichts "
                "geschrieben.");
        case Reason::CannotWrite:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nkonnte nicht geschrieben werden:\\n%2\\n\\nEs wurde nichts "
                "geschrieben; die Ausgangsdatei ist unverändert.");
        case Reason::ReplacedUnsynced:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Der neue Container liegt unter dem Namen\\n%1\\nbereit, aber sein Ordner ließ "
                "sich nicht auf den Datenträger schreiben:\\n%2\\n\\nNach einem Absturz kann "
                "dort noch der alte Container liegen.");
        case Reason::SourceChanged:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nhat sich verändert, während sie gelesen wurde.\\n\\nEs wurde "
                "nichts geschrieben.");
        case Reason::CipherUnavailable:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nkonnte nicht bearbeitet werden, weil der "
                "Verschlüsselungsdienst nicht zur Verfügung steht.\\n\\nEs wurde nichts "
                "geschrieben.");
        case Reason::StreamReadFailed:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nkonnte nicht zu Ende gelesen werden:\\n%2\\n\\nDie Ausgabe ist "
                "unvollständig.");
        case Reason::StreamWriteFailed:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Ausgabe von\\n%1\\nkonnte nicht zu Ende geschrieben werden:\\n%2\\n\\nSie "
                "ist unvollständig.");
        case Reason::StreamSourceChanged:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nhat sich verändert, während sie gelesen wurde.\\n\\nDie "
                "Ausgabe ist unvollständig.");
        case Reason::PasswordNotUtf8:
            return QT_TRANSLATE_NOOP("Refusal", "Das Passwort ist kein gültiger UTF-8-Text.");
        case Reason::AlreadyEncrypted:
            return QT_TRANSLATE_NOOP("Refusal", "%1 ist bereits mit Nachtwache verschlüsselt.");
        case Reason::PasswordGivenAway:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Das neue Passwort ist das bisherige. Ein Container im Format 0100 gibt sein "
                "Passwort preis; es schützt keinen neuen Container mehr.\\n\\nBitte ein "
                "anderes Passwort wählen. Es wurde nichts geschrieben.");
        case Reason::WrongPassword:
            return QT_TRANSLATE_NOOP("Refusal", "Das Passwort ist falsch.");
        case Reason::Damaged:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nist beschädigt oder unvollständig.\\n\\nEs wurde nichts "
                "geschrieben.");
        case Reason::HostileParameters:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nverlangt für ihren Schlüssel mehr Speicher oder Rechenzeit, "
                "als Nachtwache zulässt; sie ist beschädigt oder nicht von Nachtwache.\\n\\nEs "
                "wurde nichts geschrieben.");
        case Reason::WeakParameters:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nverlangt für ihren Schlüssel weniger Speicher oder Rechenzeit, "
                "als Nachtwache mindestens verlangt; sie ist beschädigt oder nicht von "
                "Nachtwache.\\n\\nEs wurde nichts geschrieben.");
        // Here %2 is the memory the key asks for, in MiB, not a system reason.
        case Reason::KeyDerivationFailed:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Für den Schlüssel der Datei\\n%1\\nfehlt der Arbeitsspeicher: er verlangt %2 "
                "MiB.\\n\\nEs wurde nichts geschrieben.");
        case Reason::StreamDamaged:
            return QT_TRANSLATE_NOOP(
                "Refusal",
                "Die Datei\\n%1\\nist beschädigt oder unvollständig.\\n\\nDie Ausgabe ist "
                "unvollständig.");
        // Incompatible has its own builder. Cancelled and Interrupted have nothing to say, so all
        // three fall through to nullptr.
        case Reason::Incompatible:
        case Reason::Cancelled:
        case Reason::Interrupted:
            break;
    }
    return nullptr;
}

// What a sentence's %2 stands for: the kind of file, the memory asked, or the system's
// reason.
QString SecondValue(const Refusal &refusal) {
    // Every reason without its own case gets SystemReason. Sentence only calls this when the text
    // contains %2.
    switch (refusal.reason) {
        case Reason::NotRegularFile:
            return FileKindName(refusal.fileType);
        case Reason::KeyDerivationFailed:
            return QString::number(refusal.memoryMiB);
        default:
            return SystemReason(refusal.errorNumber);
    }
}

}  // namespace

QString SentenceTemplate(Reason reason) {
    if (reason == Reason::Incompatible) {
        return IncompatibleTemplate();
    }
    // A reason with no source text gives an empty QString instead of translating a null pointer.
    const char *source = SourceTemplate(reason);
    return source == nullptr ? QString() : Translated(source);
}

QString Sentence(const Refusal &refusal) {
    // Escapes are expanded in the template before any argument goes in, so a backslash followed by
    // n in a file name never becomes a break.
    const QString text = WithLineFeeds(ExpandEscapes(SentenceTemplate(refusal.reason)));
    // A sentence without %1 is returned as is; QString::arg on it would only print a warning about
    // a missing argument.
    if (!text.contains(QStringLiteral("%1"))) {
        return text;
    }
    // The two-argument arg replaces %1 and %2 in one pass. A name that itself contains "%2" is
    // therefore not replaced a second time.
    return text.contains(QStringLiteral("%2"))
               ? text.arg(DisplayName(refusal.name), SecondValue(refusal))
               : text.arg(DisplayName(refusal.name));
}

QString FileKindName(unsigned fileType) {
    // Masking with S_IFMT keeps only the type bits, so a FIFO with permissions 0644 still reads as
    // FIFO. A regular file, or any other type, gets the default wording.
    switch (fileType & S_IFMT) {
        case S_IFIFO:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "FIFO"));
        case S_IFCHR:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "zeichenorientiertes Gerät"));
        case S_IFBLK:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "blockorientiertes Gerät"));
        case S_IFSOCK:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "Socket"));
        case S_IFDIR:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "Ordner"));
        default:
            return Translated(QT_TRANSLATE_NOOP("Refusal", "unbekannter Dateityp"));
    }
}

// Ours, not the C library's: that one speaks the locale's language, English under C.
QString SystemReason(int errorNumber) {
    return SystemReasonText(errorNumber);
}

// A name can hold anything but '/' and NUL; on standard error and in a message box alike,
// it may not break the line, drive the terminal or hide its bytes.
QString DisplayName(const std::string &path) {
    return VisibleName(path);
}

}  // namespace nachtwache
