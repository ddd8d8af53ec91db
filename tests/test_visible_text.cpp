/*
 * Checks that VisibleName turns raw name bytes into one-line text: controls, backslashes, invalid
 * UTF-8 and bidirectional formatting characters become escapes, while valid printable text of any
 * byte length passes through. One test runs named cases through both overloads. The other sweeps
 * every first byte against chosen second bytes and rejects any forbidden code unit in the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "routines/VisibleText.h"

namespace nachtwache {
namespace {

// raw is a std::string so rows built with an explicit length keep embedded NUL bytes. what labels
// the row in failure output.
struct VisibleCase {
    const char *what;
    std::string raw;
    const char *shown;  // UTF-8
};

const VisibleCase VisibleCases[] = {
    {"plain", "Brief.txt", "Brief.txt"},
    {"empty", "", ""},
    {"umlauts", "Bücher-Übersicht ß.txt", "Bücher-Übersicht ß.txt"},
    {"CJK", "報告書.pdf", "報告書.pdf"},
    {"emoji, four bytes", "Urlaub 🏖️.jpg", "Urlaub 🏖️.jpg"},
    {"line feed", "a\nb", "a\\nb"},
    {"carriage return that would overwrite the line", "sicher\rböse", "sicher\\rböse"},
    {"tab", "a\tb", "a\\tb"},
    {"terminal colour sequence", "\x1b[31mrot", "\\e[31mrot"},
    {"other C0 controls", std::string("\x01\x07\x08\x1f", 4), "\\x01\\x07\\x08\\x1f"},
    {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
    {"DEL", "a\x7f", "a\\x7f"},
    {"backslash", "C:\\Brief", "C:\\\\Brief"},
    {"backslash before n stays apart from a line feed", "\\n", "\\\\n"},
    {"C1 CSI as UTF-8",
     "a\xc2\x9b"
     "31m",
     "a\\x9b31m"},
    {"C1 range ends", "\xc2\x80\xc2\x9f\xc2\xa0", "\\x80\\x9f\xc2\xa0"},
    {"Latin-1 byte, invalid UTF-8", "M\xfcller", "M\\xfcller"},
    {"bare 0xff", "\xff", "\\xff"},
    {"stray continuation byte", "a\x80z", "a\\x80z"},
    {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"UTF-16 surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"cut short at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
    {"cut short before ASCII", "\xe2\x82z", "\\xe2\\x82z"},
    {"largest code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"line separators",
     "a\xe2\x80\xa8"
     "b\xe2\x80\xa9",
     "a\\u2028b\\u2029"},
    {"right-to-left override that would show the name reversed",
     "Rechnung\xe2\x80\xae"
     "fdp.exe",
     "Rechnung\\u202efdp.exe"},
    {"embeddings and their end", "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
     "\\u202a\\u202b\\u202c\\u202d"},
    {"isolates", "\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9",
     "\\u2066\\u2067\\u2068\\u2069"},
    {"marks", "a\xe2\x80\x8e\xe2\x80\x8f", "a\\u200e\\u200f"},
    {"neighbours that reorder nothing", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5",
     "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xa5"},
    {"Hebrew letters show as themselves", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt",
     "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt"},
};

TEST(VisibleName, ShowsEveryNameOnOneReadableLine) {
    for (const VisibleCase &row : VisibleCases) {
        EXPECT_EQ(VisibleName(row.raw), QString::fromUtf8(row.shown)) << row.what;
        // The std::string and QByteArray overloads must give the same text for every row.
        EXPECT_EQ(VisibleName(QByteArray::fromStdString(row.raw)), QString::fromUtf8(row.shown))
            << row.what;
    }
}

// Whatever a name holds, nothing in what is shown can act on a terminal or break the line.
TEST(VisibleName, NoByteValueSlipsThrough) {
    for (int first = 0; first < 256; ++first) {
        // The second bytes cover NUL, ASCII, continuation bytes, a lead byte and 0xff. Pairs such
        // as 0xc2 0x9b therefore form a complete C1 character, while others form a broken
        // sequence.
        for (const int second : {0x00, 0x41, 0x80, 0x9b, 0xbf, 0xc2, 0xff}) {
            const std::string raw{static_cast<char>(first), static_cast<char>(second)};
            const QString shown = VisibleName(raw);
            for (const QChar character : shown) {
                const char16_t unit = character.unicode();
                // U+FFFD is banned along with the controls and separators, so an invalid byte must
                // be escaped rather than replaced.
                EXPECT_FALSE(unit < 0x20 || (unit >= 0x7f && unit <= 0x9f) || unit == 0x2028 ||
                             unit == 0x2029 || unit == 0xfffd)
                    << std::hex << first << " " << second << " shows U+" << int(unit);
            }
        }
    }
}

}  // namespace
}  // namespace nachtwache
