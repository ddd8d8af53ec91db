#include <gtest/gtest.h>

#include "run/Container.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::BytesOf;

TEST(ContainerHeader, NamesMagicVersionAndAlgorithm) {
    EXPECT_EQ(ContainerHeader(1), "NACHTWACHE_by_QX01000001");
    EXPECT_EQ(ContainerHeader(3), "NACHTWACHE_by_QX01000003");
}

struct HeaderCase {
    const char *name;
    std::string bytes;
    HeaderCheck check;
    std::int16_t algorithmId;
};

class ReadContainerHeaderTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(ReadContainerHeaderTest, ChecksInOrder) {
    const HeaderReading reading = ReadContainerHeader(BytesOf(GetParam().bytes));
    EXPECT_EQ(reading.check, GetParam().check);
    if (reading.check == HeaderCheck::Valid) {
        EXPECT_EQ(reading.algorithmId, GetParam().algorithmId);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadContainerHeaderTest,
    testing::Values(
        HeaderCase{"EmptyPayload", "NACHTWACHE_by_QX01000002", HeaderCheck::Valid, 2},
        HeaderCase{"WithPayload", std::string("NACHTWACHE_by_QX01000003\0\xff", 26),
                   HeaderCheck::Valid, 3},
        HeaderCase{"FirstDigitThenNonHex", "NACHTWACHE_by_QX01002zzz", HeaderCheck::Valid, 2},
        HeaderCase{"LowerCaseHexDigits", "NACHTWACHE_by_QX0100000a", HeaderCheck::UnknownAlgorithm,
                   0},
        HeaderCase{"TwentyThreeBytes", "NACHTWACHE_by_QX0100000", HeaderCheck::TooShort, 0},
        HeaderCase{"ShortBeatsWrongMagic", "xx", HeaderCheck::TooShort, 0},
        HeaderCase{"MagicInLowerCase", "nachtwache_by_qx01000001", HeaderCheck::WrongMagic, 0},
        HeaderCase{"MagicBeatsVersion", "NACHTWACHE_by_QY02000009", HeaderCheck::WrongMagic, 0},
        HeaderCase{"Version0101", "NACHTWACHE_by_QX01010001", HeaderCheck::WrongVersion, 0},
        HeaderCase{"Version0200", "NACHTWACHE_by_QX02000001", HeaderCheck::WrongVersion, 0},
        HeaderCase{"Algorithm0000", "NACHTWACHE_by_QX01000000", HeaderCheck::UnknownAlgorithm, 0},
        HeaderCase{"Algorithm0004", "NACHTWACHE_by_QX01000004", HeaderCheck::UnknownAlgorithm, 0},
        HeaderCase{"AlgorithmFFFF", "NACHTWACHE_by_QX0100FFFF", HeaderCheck::UnknownAlgorithm, 0},
        HeaderCase{"AlgorithmNotHex", "NACHTWACHE_by_QX0100zzzz", HeaderCheck::UnknownAlgorithm,
                   0}),
    [](const testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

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

TEST(ContainerNames, ExtensionDecidesInAnyCase) {
    EXPECT_TRUE(IsContainerName("/d/Brief.doc.nachtwache"));
    EXPECT_TRUE(IsContainerName("/d/Brief.doc.NACHTWACHE"));
    EXPECT_TRUE(IsContainerName(".nachtwache"));
    EXPECT_FALSE(IsContainerName("/d/Brief.nachtwache.txt"));
    EXPECT_FALSE(IsContainerName("nachtwache"));
    EXPECT_FALSE(IsContainerName(""));
}

TEST(ContainerNames, PlainNameLosesExactlyTheExtension) {
    EXPECT_EQ(PlainNameOf("/d/Brief.doc.nachtwache"), "/d/Brief.doc");
    EXPECT_EQ(PlainNameOf("/d/Brief.doc.NachtWache"), "/d/Brief.doc");
    EXPECT_EQ(PlainNameOf("/d/.nachtwache"), "/d/");
    EXPECT_EQ(ContainerNameOf("/d/Brief.doc"), "/d/Brief.doc.nachtwache");
}

}  // namespace
}  // namespace nachtwache
