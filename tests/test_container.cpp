/*
 * Tests how the 24-byte container header is built and read, how container file names are
 * recognised and converted, and which traits each algorithm reports. The cases show the header
 * layout: a 16-byte magic, then four hex digits of version, then four hex digits of algorithm.
 * ReadContainerHeader checks length first, then magic, then version, then algorithm, and reports
 * only the first failure; ReadHexField turns each four-digit field into a number. The name helpers
 * add or remove a trailing .nachtwache, matched in any letter case.
 */
#include <gtest/gtest.h>

#include "formats/ContainerFormat.h"
#include "formats/Format0100.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::BytesOf;

// The version is always 0100 and the algorithm code is four upper-case hex digits, so Md2 becomes
// 0001 and Sha1 becomes 0003.
TEST(ContainerHeader, NamesMagicVersionAndAlgorithm) {
    EXPECT_EQ(ContainerHeader(Algorithm::Md2), "NACHTWACHE_by_QX01000001");
    EXPECT_EQ(ContainerHeader(Algorithm::Sha1), "NACHTWACHE_by_QX01000003");
}

// One table row. The algorithm is compared only when the expected check is Valid, so refused rows
// leave it value-initialised.
struct HeaderCase {
    const char *name;
    std::string bytes;
    HeaderCheck check;
    Algorithm algorithm;
};

class ReadContainerHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(ReadContainerHeaderTest, ChecksInOrder) {
    const HeaderReading reading = ReadContainerHeader(BytesOf(GetParam().bytes));
    EXPECT_EQ(reading.check, GetParam().check);
    if (reading.check == HeaderCheck::Valid) {
        EXPECT_EQ(reading.algorithm, GetParam().algorithm);
    }
}

// The rows pin the order of the checks. ShortBeatsWrongMagic and MagicBeatsVersion show that the
// earlier check decides. Bytes after the 24th are ignored, even a NUL and 0xFF. The field 2zzz
// reads as 2, which is Md5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadContainerHeaderTest,
    testing::Values(
        HeaderCase{"EmptyPayload", "NACHTWACHE_by_QX01000002", HeaderCheck::Valid, Algorithm::Md5},
        HeaderCase{"WithPayload", std::string("NACHTWACHE_by_QX01000003\0\xff", 26),
                   HeaderCheck::Valid, Algorithm::Sha1},
        HeaderCase{"FirstDigitThenNonHex", "NACHTWACHE_by_QX01002zzz", HeaderCheck::Valid,
                   Algorithm::Md5},
        HeaderCase{
            "LowerCaseHexDigits", "NACHTWACHE_by_QX0100000a", HeaderCheck::UnknownAlgorithm, {}},
        HeaderCase{"TwentyThreeBytes", "NACHTWACHE_by_QX0100000", HeaderCheck::TooShort, {}},
        HeaderCase{"ShortBeatsWrongMagic", "xx", HeaderCheck::TooShort, {}},
        HeaderCase{"MagicInLowerCase", "nachtwache_by_qx01000001", HeaderCheck::WrongMagic, {}},
        HeaderCase{"MagicBeatsVersion", "NACHTWACHE_by_QY02000009", HeaderCheck::WrongMagic, {}},
        HeaderCase{"Version0101", "NACHTWACHE_by_QX01010001", HeaderCheck::WrongVersion, {}},
        HeaderCase{"Version0200", "NACHTWACHE_by_QX02000001", HeaderCheck::WrongVersion, {}},
        HeaderCase{"Algorithm0000", "NACHTWACHE_by_QX01000000", HeaderCheck::UnknownAlgorithm, {}},
        HeaderCase{"Algorithm0004", "NACHTWACHE_by_QX01000004", HeaderCheck::UnknownAlgorithm, {}},
        HeaderCase{"AlgorithmFFFF", "NACHTWACHE_by_QX0100FFFF", HeaderCheck::UnknownAlgorithm, {}},
        HeaderCase{
            "AlgorithmNotHex", "NACHTWACHE_by_QX0100zzzz", HeaderCheck::UnknownAlgorithm, {}}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

// Parsing stops at the first non-hex character, accepts either letter case and gives 0 when there
// are no digits. The result wraps as a signed 16-bit value: 0x8000 becomes -32768 and 0xFFFF
// becomes -1.
TEST(ReadHexField, ReadsLikeA16BitHexLiteral) {
    EXPECT_EQ(ReadHexField("0001"), 1);
    EXPECT_EQ(ReadHexField("2zzz"), 2);
    EXPECT_EQ(ReadHexField("00aB"), 0xAB);
    EXPECT_EQ(ReadHexField("zzzz"), 0);
    EXPECT_EQ(ReadHexField(""), 0);
    EXPECT_EQ(ReadHexField("7FFF"), 32767);
    EXPECT_EQ(ReadHexField("8000"), -32768);
    EXPECT_EQ(ReadHexField("FFFF"), -1);
}

// Only the last extension counts, compared without regard to case. A bare .nachtwache qualifies,
// but the same word without its dot does not.
TEST(ContainerNames, ExtensionDecidesInAnyCase) {
    EXPECT_TRUE(IsContainerName("/d/Brief.doc.nachtwache"));
    EXPECT_TRUE(IsContainerName("/d/Brief.doc.NACHTWACHE"));
    EXPECT_TRUE(IsContainerName(".nachtwache"));
    EXPECT_FALSE(IsContainerName("/d/Brief.nachtwache.txt"));
    EXPECT_FALSE(IsContainerName("nachtwache"));
    EXPECT_FALSE(IsContainerName(""));
}

// The extension is stripped whatever its letter case, while ContainerNameOf always appends it in
// lower case.
TEST(ContainerNames, PlainNameLosesExactlyTheExtension) {
    EXPECT_EQ(PlainNameOf("/d/Brief.doc.nachtwache"), "/d/Brief.doc");
    EXPECT_EQ(PlainNameOf("/d/Brief.doc.NachtWache"), "/d/Brief.doc");
    EXPECT_EQ(PlainNameOf("/d/.nachtwache"), "/d/");
    EXPECT_EQ(ContainerNameOf("/d/Brief.doc"), "/d/Brief.doc.nachtwache");
}

// What the front ends ask instead of which format a job has: only Argon2id's format 0200
// takes long to key, knows a wrong password for certain and takes any character.
TEST(FormatTraits, FollowTheAlgorithmsFormat) {
    // strong is the expected value of all three traits, and it is true for Argon2id only. The
    // streamed number names the failing algorithm.
    struct Row {
        Algorithm algorithm;
        bool strong;
    };
    for (const Row row : {Row{Algorithm::Md2, false}, Row{Algorithm::Md5, false},
                          Row{Algorithm::Sha1, false}, Row{Algorithm::Argon2id, true}}) {
        const FormatTraits traits = TraitsOf(row.algorithm);
        EXPECT_EQ(traits.keyTakesLong, row.strong) << static_cast<int>(row.algorithm);
        EXPECT_EQ(traits.wrongPasswordCertain, row.strong) << static_cast<int>(row.algorithm);
        EXPECT_EQ(traits.anyPasswordCharacter, row.strong) << static_cast<int>(row.algorithm);
    }
}

}  // namespace
}  // namespace nachtwache
