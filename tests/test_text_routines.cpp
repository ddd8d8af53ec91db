/*
 * Pins down ExpandMessage, ExpandEscapes and ChooseByFlag through parameterised table rows. The
 * message rows show that placeholders are filled first, lowest number first, with one digit each,
 * and that backslash escapes are expanded afterwards over the whole result, inserted arguments
 * included. The escape rows give each recognised letter in both cases, and what happens to unknown
 * letters, doubled backslashes and a trailing backslash.
 */
#include <gtest/gtest.h>

#include "routines/TextRoutines.h"

namespace nachtwache {
namespace {

struct MessageCase {
    const char *name;
    QString messageTemplate;
    QStringList arguments;
    QString expected;
};

class ExpandMessageTest : public testing::TestWithParam<MessageCase> {};

TEST_P(ExpandMessageTest, FillsPlaceholdersThenExpandsEscapes) {
    const MessageCase &row = GetParam();
    EXPECT_EQ(ExpandMessage(row.messageTemplate, row.arguments), row.expected);
}

// Only the first and tenth entries are set, so a two-digit %10 would give J. The row's expected
// "A0" shows that %1 is read and the 0 stays.
QStringList TenthArgument(const QString &first, const QString &tenth) {
    return {first, {}, {}, {}, {}, {}, {}, {}, {}, tenth};
}

// Placeholders are replaced in ascending order over the current text. With "%2 %1" and arguments x
// and "%1", step one gives "%2 x" and step two gives "%1 x"; the inserted %1 stays because its
// turn has passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandMessageTest,
    testing::Values(
        MessageCase{"FillsInOrder", "a%1b%2c", {"X", "Y"}, "aXbYc"},
        MessageCase{"TenIsConsumedByOne", "%10", TenthArgument("A", "J"), "A0"},
        MessageCase{"ElevenBecomesOneAndDigit", "%11", {"A"}, "A1"},
        MessageCase{"HigherPlaceholderInsertedIsFilled", "%1 %2", {"%2", "B"}, "B B"},
        MessageCase{"LowerPlaceholderInsertedStays", "%2 %1", {"x", "%1"}, "%1 x"},
        MessageCase{"MissingArgumentRemovesPlaceholder", "%4ok", {"only"}, "ok"},
        MessageCase{"ZeroAndLonePercentStay", "%0 100% %", {"X"}, "%0 100% %"},
        MessageCase{"BackslashInArgumentIsAnEscape", "%1", {"C:\\Temp"}, "C:\temp"},
        MessageCase{"BackslashBeforePlaceholderActsOnValue", "\\%1", {"Text"}, "\text"},
        MessageCase{"EmptyTemplate", "", {"X"}, ""},
        MessageCase{"MismatchWarning",
                    "WARNUNG:\\n\\nDie beiden Passwort-Eingaben sind nicht identisch!\\n\\nBitte "
                    "wiederholen Sie die Eingabe.",
                    {},
                    "WARNUNG:\r\rDie beiden Passwort-Eingaben sind nicht identisch!\r\rBitte "
                    "wiederholen Sie die Eingabe."}),
    [](const testing::TestParamInfo<MessageCase> &info) { return info.param.name; });

struct EscapeCase {
    const char *name;
    QString text;
    QString expected;
};

class ExpandEscapesTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(ExpandEscapesTest, Expands) {
    EXPECT_EQ(ExpandEscapes(GetParam().text), GetParam().expected);
}

// \t, \n, \l and \h become tab, carriage return, line feed and double quote in either case. Any
// other escaped character loses its backslash, and a doubled backslash yields one backslash that
// starts no escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpandEscapesTest,
    testing::Values(
        EscapeCase{"TabLower", "a\\tb", "a\tb"}, EscapeCase{"TabUpper", "a\\Tb", "a\tb"},
        EscapeCase{"CarriageReturnAlone", "\\n\\N", "\r\r"},
        EscapeCase{"LineFeed", "\\l\\L", "\n\n"}, EscapeCase{"DoubleQuote", "\\h\\H", "\"\""},
        EscapeCase{"UnknownKeepsCharacterAndCase", "\\r\\x\\X", "rxX"},
        EscapeCase{"DoubleBackslash", "a\\\\b", "a\\b"},
        EscapeCase{"DoubleBackslashStartsNothing", "\\\\n", "\\n"},
        EscapeCase{"DrivePath", "C:\\Daten", "C:Daten"},
        EscapeCase{"TrailingBackslashDropped", "Ende\\", "Ende"},
        EscapeCase{"LoneBackslash", "\\", ""},
        EscapeCase{"NonAsciiUntouched", "Schl\u00fcssel \\u00e4", "Schl\u00fcssel u00e4"}),
    [](const testing::TestParamInfo<EscapeCase> &info) { return info.param.name; });

TEST(ChooseByFlag, AnyNonZeroFlagPicksTheFirstText) {
    EXPECT_EQ(ChooseByFlag<QString>("Ver", 1, "Ent"), "Ver");
    EXPECT_EQ(ChooseByFlag<QString>("Ver", -1, "Ent"), "Ver");
    EXPECT_EQ(ChooseByFlag<QString>("Ver", 0, "Ent"), "Ent");
}

}  // namespace
}  // namespace nachtwache
