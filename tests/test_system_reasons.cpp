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
        previous_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
    }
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
    };
    for (const auto &[errorNumber, text] : rows) {
        EXPECT_EQ(GermanSystemReason(errorNumber), QString::fromUtf8(text)) << errorNumber;
        EXPECT_NE(GermanSystemReason(errorNumber),
                  QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

TEST_F(GermanSystemReasonTest, OtherNumbersAreNamedByNumber) {
    for (const int errorNumber : {ECONNRESET, EOVERFLOW, 0, -1, 9999}) {
        EXPECT_EQ(GermanSystemReason(errorNumber),
                  QStringLiteral("Systemfehler %1").arg(errorNumber));
    }
}

// In English a fault without a text of ours gets the C library's English description; in
// German it keeps its number.
TEST_F(GermanSystemReasonTest, OtherFaultsAreDescribedInEnglish) {
    const UiLanguage previous = ProgramLanguage();
    SetProgramLanguage(UiLanguage::English);
    EXPECT_EQ(SystemReasonText(ECONNRESET), QStringLiteral("Connection reset by peer"));
    EXPECT_EQ(SystemReasonText(EOPNOTSUPP), QStringLiteral("Operation not supported"));
    SetProgramLanguage(UiLanguage::German);
    EXPECT_EQ(SystemReasonText(ECONNRESET), QStringLiteral("Systemfehler %1").arg(ECONNRESET));
    SetProgramLanguage(previous);
}

}  // namespace
}  // namespace nachtwache
