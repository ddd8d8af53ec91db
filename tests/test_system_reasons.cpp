/*
 * Checks that errno numbers turn into fixed German texts that do not depend on the C library's
 * wording, and that numbers without a text become "Systemfehler" followed by the number. The
 * fixture switches to the C locale, where the library's own descriptions are English, and restores
 * the previous locale afterwards. The last test switches the program language to show that
 * SystemReasonText uses the C library's English description in English, while in German it keeps
 * the numbered form.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "routines/SystemReasons.h"
#include "routines/UiLanguage.h"

namespace nachtwache {
namespace {

// Under the C locale the C library speaks English; our reasons stay German.
class GermanSystemReasonTest : public testing::Test {
protected:
    void SetUp() override {
        // setlocale's returned string may be overwritten by the next call, so the name is copied
        // into a std::string before the locale is changed.
        previous_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
    }
    // Restoring the saved name keeps the C locale from leaking into later tests.
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(GermanSystemReasonTest, EveryCommonFaultHasItsGermanText) {
    const std::pair<int, const char *> rows[] = {
        {ENOENT, "Datei oder Ordner nicht vorhanden"},
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Vorgang nicht erlaubt"},
        {EROFS, "Nur lesbares Dateisystem"},
        {ENOSPC, "Kein Platz mehr auf dem Gerät"},
        {EDQUOT, "Speicherkontingent überschritten"},
        {EFBIG, "Datei zu groß"},
        {EMFILE, "Zu viele offene Dateien"},
        {ENFILE, "Zu viele offene Dateien im System"},
        {EIO, "Ein-/Ausgabefehler"},
        {EISDIR, "Ist ein Ordner"},
        {ENAMETOOLONG, "Dateiname zu lang"},
        {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"},
        {EXDEV, "Nicht über Dateisystemgrenzen hinweg möglich"},
        {EBUSY, "Gerät oder Ressource belegt"},
        {ENOTDIR, "Ist kein Ordner"},
        {ETXTBSY, "Programmdatei wird gerade benutzt"},
        {EINVAL, "Ungültiges Argument"},
        {ENOMEM, "Nicht genügend Speicher"},
        // Pipes, descriptors and terminals.
        {EPIPE, "Der Leser der Pipe hat sie geschlossen"},
        {EBADF, "Ungültiger Dateideskriptor"},
        {EAGAIN, "Ressource vorübergehend nicht verfügbar"},
        {ENXIO, "Gerät oder Adresse nicht vorhanden"},
        {EINTR, "Unterbrochen"},
        {ENODEV, "Gerät nicht vorhanden"},
        {ESPIPE, "Keine Positionierung möglich"},
        {ENOTTY, "Unpassender Steuerbefehl für das Gerät"},
        {ECONNRESET, "Verbindung vom Gegenüber zurückgesetzt"},
        {ENOTCONN, "Nicht verbunden"},
        {ETIMEDOUT, "Zeitüberschreitung"},
        // Naming and the file system.
        {EEXIST, "Datei existiert bereits"},
        {ENOTEMPTY, "Ordner ist nicht leer"},
        {EMLINK, "Zu viele Verknüpfungen"},
        {EOVERFLOW, "Wert zu groß für den Datentyp"},
        {EOPNOTSUPP, "Vorgang nicht unterstützt"},
        {ENOSYS, "Funktion nicht implementiert"},
        {ESTALE, "Veralteter Dateiverweis"},
        {EUCLEAN, "Dateisystem muss bereinigt werden"},
        {ENOLCK, "Keine Sperren verfügbar"},
        {EFAULT, "Ungültige Adresse"},
    };
    for (const auto &[errorNumber, text] : rows) {
        EXPECT_EQ(GermanSystemReason(errorNumber), QString::fromUtf8(text)) << errorNumber;
        // Under the C locale strerror is English, so this inequality shows the German text is not
        // taken from strerror.
        EXPECT_NE(GermanSystemReason(errorNumber),
                  QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

TEST_F(GermanSystemReasonTest, OtherNumbersAreNamedByNumber) {
    // Zero, a negative value and a number far outside the table all take the numbered form, as
    // unmapped faults do.
    for (const int errorNumber : {ECHILD, EHOSTUNREACH, 0, -1, 9999}) {
        EXPECT_EQ(GermanSystemReason(errorNumber),
                  QStringLiteral("Systemfehler %1").arg(errorNumber));
    }
}

// In English a fault without a text of ours gets the C library's English description; in
// German it keeps its number.
TEST_F(GermanSystemReasonTest, OtherFaultsAreDescribedInEnglish) {
    // The language is saved first and restored last; the checks between are non-fatal, so the
    // restore runs even when one fails.
    const UiLanguage previous = ProgramLanguage();
    SetProgramLanguage(UiLanguage::English);
    EXPECT_EQ(SystemReasonText(EHOSTUNREACH), QStringLiteral("No route to host"));
    EXPECT_EQ(SystemReasonText(ECHILD), QStringLiteral("No child processes"));
    SetProgramLanguage(UiLanguage::German);
    EXPECT_EQ(SystemReasonText(ECHILD), QStringLiteral("Systemfehler %1").arg(ECHILD));
    SetProgramLanguage(previous);
}

}  // namespace
}  // namespace nachtwache
