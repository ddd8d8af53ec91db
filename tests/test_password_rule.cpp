// The rules a password meets, written once for both programs.
#include <gtest/gtest.h>

#include <string>

#include "run/PasswordRule.h"

namespace nachtwache {
namespace {

// Builds a SecretBytes of exactly the string's byte count and copies the raw bytes in unchanged,
// so rows can hand in invalid UTF-8 as well as text; nothing is converted and no terminator is
// added.
SecretBytes Secret(const std::string &utf8) {
    SecretBytes secret(utf8.size());
    std::copy(utf8.begin(), utf8.end(), secret.bytes().begin());
    return secret;
}

// Reads a secret back byte for byte as a std::string, so converted passwords can be compared
// against escaped byte literals.
std::string TextOf(const SecretBytes &secret) {
    return {secret.bytes().begin(), secret.bytes().end()};
}

// One row: the two entries of the new-password dialog and the verdict that CheckNewPassword must
// return for them.
struct NewPasswordCase {
    std::string first;
    std::string second;
    NewPasswordVerdict verdict;
};

class NewPasswordRule : public testing::TestWithParam<NewPasswordCase> {};

// Only the verdict is checked here; the count and the sentence of an unmappable refusal are
// checked by the tests below.
TEST_P(NewPasswordRule, ChecksInTheDialogsOrder) {
    const NewPasswordCheck check =
        CheckNewPassword(Secret(GetParam().first), Secret(GetParam().second));
    EXPECT_EQ(check.verdict, GetParam().verdict);
}

// Rows run from accepted to each refusal: a difference in case is a mismatch, so the comparison is
// byte-exact; two empty entries ask for confirmation instead of being accepted; valid UTF-8 that
// is still refused gives Unmappable, and bytes that are not valid UTF-8 give NotUtf8.
INSTANTIATE_TEST_SUITE_P(
    Rows, NewPasswordRule,
    testing::Values(NewPasswordCase{"geheim", "geheim", NewPasswordVerdict::Accepted},
                    NewPasswordCase{"Schl\xc3\xbcssel\xe2\x82\xac", "Schl\xc3\xbcssel\xe2\x82\xac",
                                    NewPasswordVerdict::Accepted},
                    NewPasswordCase{"geheim", "Geheim", NewPasswordVerdict::Mismatch},
                    // A mismatch is said first, even when the first box is empty.
                    NewPasswordCase{"", "x", NewPasswordVerdict::Mismatch},
                    NewPasswordCase{"", "", NewPasswordVerdict::AskIfMeantEmpty},
                    NewPasswordCase{"\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c",
                                    "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c",
                                    NewPasswordVerdict::Unmappable},
                    NewPasswordCase{"Schl\xfcssel", "Schl\xfcssel", NewPasswordVerdict::NotUtf8}));

// The warning may be read over a shoulder or land in a log: it counts and names kinds,
// never a character of the password.
TEST(NewPasswordRule, RefusalNamesKindsNotCharacters) {
    const std::string mixed = "Qx\xd0\xbf\xd0\xb0\xf0\x9f\x94\x91\xe4\xb8\xad";  // Qx па 🔑 中
    const NewPasswordCheck check = CheckNewPassword(Secret(mixed), Secret(mixed));
    // ASSERT ends the test here if the verdict differs, since the count and the sentence only mean
    // something for an Unmappable check.
    ASSERT_EQ(check.verdict, NewPasswordVerdict::Unmappable);
    // Each unmappable character counts once whatever its byte length; the two plain letters at the
    // start are not counted.
    EXPECT_EQ(check.unmappableCount, 4);
    const QString sentence = VerdictSentence(check);
    EXPECT_TRUE(sentence.contains(QStringLiteral("4 Zeichen"))) << qPrintable(sentence);
    EXPECT_TRUE(sentence.contains(QStringLiteral("kyrillische Buchstaben")));
    EXPECT_TRUE(sentence.contains(QStringLiteral("Emoji")));
    EXPECT_TRUE(sentence.contains(QStringLiteral("chinesische")));
    // The check runs the other way too: neither a refused character nor the mappable start may
    // appear in the sentence.
    for (const QString &secret : {QString::fromUtf8("п"), QString::fromUtf8("🔑"),
                                  QString::fromUtf8("中"), QStringLiteral("Qx")}) {
        EXPECT_FALSE(sentence.contains(secret)) << qPrintable(sentence);
    }
}

// Each front end says how it picks the container that takes any character.
TEST(NewPasswordRule, RefusalNamesTheWayToTheStrongContainer) {
    // Without a front-end hint VerdictSentence names the strong container by its desktop label;
    // given a hint, it puts that text in its place and drops the label's bit count.
    const std::string cyrillic = "\xd0\xbf\xd0\xb0";
    const NewPasswordCheck check = CheckNewPassword(Secret(cyrillic), Secret(cyrillic));
    EXPECT_TRUE(VerdictSentence(check).contains(
        QString::fromUtf8("oder wählen Sie Argon2id (256 Bit): Dieser Container")));
    const QString terminal = VerdictSentence(check, QStringLiteral("--hash argon2id"));
    EXPECT_TRUE(terminal.contains(QString::fromUtf8("oder wählen Sie --hash argon2id: Dieser")))
        << qPrintable(terminal);
    EXPECT_FALSE(terminal.contains(QStringLiteral("256 Bit")));
}

// The brace-initialised checks carry a zero count and an empty kind list, which is all Mismatch
// and AskIfMeantEmpty need; their texts must match the old wording down to the line breaks.
TEST(NewPasswordRule, KeepsTheOriginalWarnings) {
    EXPECT_EQ(VerdictSentence({NewPasswordVerdict::Mismatch, 0, {}}),
              QString::fromUtf8("WARNUNG:\n\nDie beiden Passwort-Eingaben sind nicht identisch!\n\n"
                                "Bitte wiederholen Sie die Eingabe."));
    EXPECT_TRUE(VerdictSentence({NewPasswordVerdict::AskIfMeantEmpty, 0, {}})
                    .endsWith(QString::fromUtf8("Sind Sie sicher, dass Sie fortfahren wollen?")));
}

// Opening an old container: what has no Windows-1252 byte becomes "?", as it always did.
TEST(PasswordBytes, OpeningFollowsTheOriginalRule) {
    // Windows1252Password returns an optional, and dereferencing it is only valid for UTF-8 input,
    // since it is empty otherwise; each unmappable character becomes a single "?", so the result
    // may be shorter in bytes than the input.
    EXPECT_EQ(TextOf(*Windows1252Password(Secret("Schl\xc3\xbcssel\xe2\x82\xac"))),
              "Schl\xfcssel\x80");
    EXPECT_EQ(
        TextOf(*Windows1252Password(Secret("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"))),
        "??????");
    EXPECT_FALSE(Windows1252Password(Secret("Schl\xfcssel"))) << "no UTF-8: no guess";
    // Utf8Password goes the other way, from the dialog's UTF-16 text to UTF-8 bytes.
    const std::u16string typed = u"Schlüssel€";
    EXPECT_EQ(TextOf(Utf8Password(typed)), "Schl\xc3\xbcssel\xe2\x82\xac");
}

// One row: a label, the old container's format traits, its current password, the new one, and
// whether the reuse is refused.
struct ReuseCase {
    const char *what;
    FormatTraits source;
    std::string current;
    std::string next;
    bool refused;
};

class ReusedPassword : public testing::TestWithParam<ReuseCase> {};

// The original's container gives its password away: that password cannot protect the new
// one. The strong container keeps it, so the same password there only renews salt and key.
TEST_P(ReusedPassword, IsRefusedOnlyWhereTheSourceGaveItAway) {
    // The container name is passed through into the refusal, so that its sentence can name the old
    // container.
    const ReuseCase &row = GetParam();
    const std::optional<Refusal> refusal =
        ReusedPasswordRefusal(row.source, Secret(row.current), Secret(row.next), "alt.nachtwache");
    // The row's label is printed on failure, since the parameter itself prints poorly.
    ASSERT_EQ(refusal.has_value(), row.refused) << row.what;
    if (refusal) {
        EXPECT_EQ(refusal->reason, Reason::PasswordGivenAway);
        EXPECT_EQ(refusal->name, "alt.nachtwache");
        EXPECT_FALSE(Sentence(*refusal).isEmpty());
    }
}

// Only 0100 refuses, and only for the same password: non-text is compared byte for byte, while
// text is compared after normalization. A change of case, an extra byte or a missing byte passes,
// but two normal forms of one text are refused as the same.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReusedPassword,
    testing::Values(
        ReuseCase{"0100, the same", Format0100Traits, "geheim", "geheim", true},
        ReuseCase{"0200, the same", Format0200Traits, "geheim", "geheim", false},
        ReuseCase{"0100, another", Format0100Traits, "geheim", "Geheim", false},
        ReuseCase{"0100, a longer one", Format0100Traits, "geheim", "geheim1", false},
        ReuseCase{"0100, a shorter one", Format0100Traits, "geheim1", "geheim", false},
        ReuseCase{"0100, both empty", Format0100Traits, "", "", true},
        // The same text typed composed and decomposed: the strong container keys both alike.
        ReuseCase{"0100, the same in another normal form", Format0100Traits, "K\xc3\xa4se",
                  "Ka\xcc\x88se", true},
        ReuseCase{"0100, the same bytes that are no text", Format0100Traits, "Schl\xfcssel",
                  "Schl\xfcssel", true},
        ReuseCase{"0100, other bytes that are no text", Format0100Traits, "Schl\xfcssel",
                  "Schl\xfdssel", false}));

// Two secrets are equal only with equal length and every byte equal; a difference in the first
// byte, in the last byte or in length alone must each be caught, and two empty secrets are equal.
TEST(SameSecret, ComparesLengthAndEveryByte) {
    EXPECT_TRUE(SameSecret(Secret(""), Secret("")));
    EXPECT_TRUE(SameSecret(Secret("abc"), Secret("abc")));
    EXPECT_FALSE(SameSecret(Secret("abc"), Secret("abd")));
    EXPECT_FALSE(SameSecret(Secret("xbc"), Secret("abc")));
    EXPECT_FALSE(SameSecret(Secret("abc"), Secret("abcd")));
    EXPECT_FALSE(SameSecret(Secret(""), Secret("a")));
}

}  // namespace
}  // namespace nachtwache
