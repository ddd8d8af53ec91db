// A new password's strength: zxcvbn's estimate and the words both programs show for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "crypt/PasswordStrength.h"
#include "run/StrengthWords.h"
#include "support/MemorySearch.h"

namespace nachtwache {
namespace {

SecretBytes Secret(const std::string &utf8) {
    SecretBytes secret(utf8.size());
    std::copy(utf8.begin(), utf8.end(), secret.bytes().begin());
    return secret;
}

QString LineFor(const std::string &password, const FormatTraits &format) {
    return StrengthLine(EstimatePasswordStrength(Secret(password)), password.empty(), format);
}

struct StrengthCase {
    std::string password;
    int score;
    const char *strongLine;    // for a container of format 0200
    const char *originalLine;  // for one of format 0100
};

class PasswordStrengthWords : public testing::TestWithParam<StrengthCase> {};

TEST_P(PasswordStrengthWords, NameTheTimeAnAttackerNeeds) {
    const StrengthCase &row = GetParam();
    EXPECT_EQ(EstimatePasswordStrength(Secret(row.password)).score, row.score);
    EXPECT_EQ(LineFor(row.password, Format0200Traits), QString::fromUtf8(row.strongLine));
    EXPECT_EQ(LineFor(row.password, Format0100Traits), QString::fromUtf8(row.originalLine));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordStrengthWords,
    testing::Values(
        StrengthCase{"", 0, "Stärke: keine – jeder kann sie öffnen",
                     "Stärke: keine – jeder kann sie öffnen"},
        StrengthCase{"password", 0, "Stärke: sehr schwach – sofort erraten",
                     "Stärke: sehr schwach – sofort erraten"},
        StrengthCase{"Sonne123", 1, "Stärke: schwach – in Sekunden erraten",
                     "Stärke: schwach – in Sekunden erraten"},
        StrengthCase{"qwertzuiop", 2, "Stärke: mäßig – in Minuten erraten",
                     "Stärke: mäßig – in Minuten erraten"},
        StrengthCase{"Zebra!42", 3, "Stärke: gut – in Stunden erraten",
                     "Stärke: gut – in Stunden erraten"},
        // Beyond what a 40-bit key holds, the key is the limit, however good the password.
        StrengthCase{"correct horse battery staple", 4, "Stärke: stark – in Jahrhunderten erraten",
                     "Stärke: begrenzt – Schlüssel nur 40 Bit"}));

TEST(PasswordStrength, ScoresFollowZxcvbnsBounds) {
    const std::pair<double, int> rows[] = {{0, 0},    {3, 0},    {3.01, 1}, {6, 1},
                                           {6.01, 2}, {8.01, 3}, {10, 3},   {10.01, 4}};
    for (const auto &[guessesLog10, score] : rows) {
        EXPECT_EQ(ScoreOfGuesses(guessesLog10), score) << guessesLog10;
    }
}

// zxcvbn's work grows faster than the length: a password of 64 KiB is rated by its start,
// cut before a character, not inside it.
TEST(PasswordStrength, ALongPasswordIsRatedByItsStart) {
    const std::string start(EstimatedBytes - 1, 'a');
    const std::string cutInsideCharacter = start + "\xc3\xbc" + std::string(65535, 'b');
    EXPECT_EQ(EstimatePasswordStrength(Secret(cutInsideCharacter)).guessesLog10,
              EstimatePasswordStrength(Secret(start)).guessesLog10);
}

TEST(PasswordStrength, OnlyAFormatThatKeepsASecretAsksAboutAWeakPassword) {
    const PasswordStrength weak = EstimatePasswordStrength(Secret("Sonne123"));
    const PasswordStrength fair = EstimatePasswordStrength(Secret("Zebra!42"));
    EXPECT_TRUE(TooWeakFor(weak, Format0200Traits));
    EXPECT_FALSE(TooWeakFor(fair, Format0200Traits));
    EXPECT_FALSE(TooWeakFor(weak, Format0100Traits));
    EXPECT_TRUE(WeakPasswordQuestion(weak).contains(QStringLiteral("schwach")));
    EXPECT_TRUE(WeakPasswordQuestion(weak).contains(QStringLiteral("in Sekunden erraten")));
}

TEST(PasswordStrength, NamesTheKindOfContainer) {
    EXPECT_EQ(ContainerKindName(Algorithm::Argon2id), QStringLiteral("Argon2id (256 Bit)"));
    EXPECT_EQ(ContainerKindName(Algorithm::Md2), QString::fromUtf8("MD2 – Format 0100"));
    EXPECT_EQ(ContainerKindName(Algorithm::Sha1), QString::fromUtf8("SHA – Format 0100"));
}

// zxcvbn lowers, reverses and un-leets pieces of the password on its stack and in blocks of
// its own: none of it may stay once the estimate is made.
TEST(PasswordStrength, LeavesNoPieceOfThePasswordBehind) {
#ifdef NACHTWACHE_SANITIZED
    GTEST_SKIP() << "AddressSanitizer keeps freed blocks in quarantine";
#endif
    // Each byte one higher than meant, so that the binary holds no copy.
    constexpr char Shifted[] = "Qbttxpsu2:92!Nbvt!Lbu{f!Tpoof234";
    volatile char shift = 1;
    test::MemorySearch memory(test::MemorySearch::Mappings::Writable);
    const std::size_t length = sizeof Shifted - 1;
    const std::span<std::uint8_t> needle = memory.needle(length);
    for (std::size_t index = 0; index < length; ++index) {
        needle[index] = static_cast<std::uint8_t>(Shifted[index] - shift);
    }
    std::optional<SecretBytes> password(std::in_place, length);
    std::copy(needle.begin(), needle.end(), password->bytes().begin());
    EXPECT_GT(EstimatePasswordStrength(*password).guessesLog10, 0);
    password.reset();
    EXPECT_EQ(memory.copiesOf(needle), 0);
    // What zxcvbn matches against its dictionaries: the password in lower case.
    const std::span<std::uint8_t> lowerNeedle = memory.needle(length);
    std::transform(needle.begin(), needle.end(), lowerNeedle.begin(),
                   [](std::uint8_t byte) { return static_cast<std::uint8_t>(std::tolower(byte)); });
    EXPECT_EQ(memory.copiesOf(lowerNeedle), 0);
}

}  // namespace
}  // namespace nachtwache
