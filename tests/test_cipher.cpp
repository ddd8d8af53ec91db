#include <gtest/gtest.h>

#include <numeric>

#include "crypt/CryptMod.h"
#include "crypt/Windows1252.h"
#include "run/Container.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::BytesOf;
using test::TestData;

constexpr std::int32_t Rc4 = 26625;

Bytes Payload(const Bytes &container) {
    return Bytes(container.begin() + ContainerHeaderLength, container.end());
}

// Containers written by the original program on Windows, password "geheim".
struct CompatCase {
    const char *container;
    std::int16_t algorithmId;
};

class CompatibleContainerTest : public testing::TestWithParam<CompatCase> {};

TEST_P(CompatibleContainerTest, DecryptsToTheOriginalLetter) {
    const Bytes container = TestData(GetParam().container);
    EXPECT_EQ(DecryptText(GetParam().algorithmId, Rc4, Payload(container), u"geheim"),
              TestData("Brief.txt"));
}

TEST_P(CompatibleContainerTest, EncryptingTheLetterGivesTheSameBytes) {
    const Bytes container = TestData(GetParam().container);
    EXPECT_EQ(EncryptText(GetParam().algorithmId, Rc4, TestData("Brief.txt"), u"geheim"),
              Payload(container));
}

INSTANTIATE_TEST_SUITE_P(Windows, CompatibleContainerTest,
                         testing::Values(CompatCase{"Brief-md2.txt.nachtwache", 1},
                                         CompatCase{"Brief-md5.txt.nachtwache", 2},
                                         CompatCase{"Brief-sha1.txt.nachtwache", 3}));

// Every byte value, NUL and the upper half included, over a length that is no multiple
// of anything.
Bytes AllByteValues(std::size_t length) {
    Bytes data(length);
    for (std::size_t index = 0; index < length; ++index) {
        data[index] = static_cast<std::uint8_t>(index * 7 + index / 256);
    }
    return data;
}

class RoundTripTest : public testing::TestWithParam<std::tuple<std::int16_t, std::size_t>> {};

TEST_P(RoundTripTest, DecryptRestoresWhatEncryptProduced) {
    const auto [algorithmId, length] = GetParam();
    const Bytes plain = AllByteValues(length);
    const Bytes cipher = EncryptText(algorithmId, Rc4, plain, u"Kennwort");
    ASSERT_EQ(cipher.size(), plain.size());
    if (length > 1) {
        EXPECT_NE(cipher, plain);
    }
    EXPECT_EQ(EncryptText(algorithmId, Rc4, plain, u"Kennwort"), cipher) << "deterministic";
    EXPECT_EQ(DecryptText(algorithmId, Rc4, cipher, u"Kennwort"), plain);
}

INSTANTIATE_TEST_SUITE_P(AllHashes, RoundTripTest,
                         testing::Combine(testing::Values(1, 2, 3),
                                          testing::Values(0, 1, 2, 255, 256, 4099)));

TEST(CipherEngine, EmptyPasswordIsAPasswordLikeAnyOther) {
    const Bytes plain = AllByteValues(100);
    const Bytes cipher = EncryptText(AlgorithmMd5, Rc4, plain, u"");
    EXPECT_NE(cipher, plain);
    EXPECT_NE(cipher, EncryptText(AlgorithmMd5, Rc4, plain, u" "));
    EXPECT_EQ(DecryptText(AlgorithmMd5, Rc4, cipher, u""), plain);
}

TEST(CipherEngine, WrongPasswordOrHashGivesGarbageOfTheSameLength) {
    const Bytes letter = TestData("Brief.txt");
    const Bytes payload = Payload(TestData("Brief-md5.txt.nachtwache"));
    for (const auto &[algorithmId, password] :
         {std::pair<std::int16_t, std::u16string>{AlgorithmMd5, u"Geheim"},
          {AlgorithmSha1, u"geheim"}}) {
        const Bytes garbage = DecryptText(algorithmId, Rc4, payload, password);
        EXPECT_EQ(garbage.size(), letter.size());
        EXPECT_NE(garbage, letter);
    }
}

TEST(CipherEngine, UnknownAlgorithmOrCipherGivesEmptyResult) {
    const Bytes plain = BytesOf("Inhalt");
    for (const std::int16_t algorithmId : {0, 4, -1, 0x7FFF}) {
        EXPECT_TRUE(EncryptText(algorithmId, Rc4, plain, u"pw").empty()) << algorithmId;
        EXPECT_TRUE(DecryptText(algorithmId, Rc4, plain, u"pw").empty()) << algorithmId;
    }
    EXPECT_TRUE(EncryptText(AlgorithmMd5, 0x6602 /* RC2 */, plain, u"pw").empty());
}

TEST(CipherEngine, ChunkedTransformMatchesTheWholeText) {
    const Bytes plain = AllByteValues(20000);
    const Bytes whole = EncryptText(AlgorithmSha1, Rc4, plain, u"pw");
    auto key = PrepareCipherKey(AlgorithmSha1, Rc4, u"pw");
    ASSERT_TRUE(key);
    Bytes chunked = plain;
    std::span<std::uint8_t> rest(chunked);
    for (const std::size_t chunk : {1u, 4095u, 4096u, 1u, 3000u}) {
        key->transform(rest.first(chunk));
        rest = rest.subspan(chunk);
    }
    key->transform(rest);
    EXPECT_EQ(chunked, whole);
}

struct EncodingCase {
    std::u16string text;
    Bytes expected;
};

class Windows1252Test : public testing::TestWithParam<EncodingCase> {};

TEST_P(Windows1252Test, OneBytePerUnit) {
    EXPECT_EQ(EncodeWindows1252(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Test,
    testing::Values(EncodingCase{u"", {}},
                    EncodingCase{u"Schl\u00fcssel",
                                 {0x53, 0x63, 0x68, 0x6C, 0xFC, 0x73, 0x73, 0x65, 0x6C}},
                    EncodingCase{u"\u20ac\u00df\u00e9", {0x80, 0xDF, 0xE9}},
                    EncodingCase{u"\u201eZitat\u201c", {0x84, 'Z', 'i', 't', 'a', 't', 0x93}},
                    // Not in the code page: one "?" per UTF-16 unit, also for a surrogate pair.
                    EncodingCase{u"\u0142\u4e2d", {'?', '?'}},
                    EncodingCase{u"a\U0001F511b", {'a', '?', '?', 'b'}}));

TEST(Windows1252, DecodesTheUpperHalf) {
    EXPECT_EQ(DecodeWindows1252(0x41), u'A');
    EXPECT_EQ(DecodeWindows1252(0x80), u'\u20ac');
    EXPECT_EQ(DecodeWindows1252(0xFC), u'\u00fc');
}

TEST(CipherEngine, PasswordIsHashedAsItsWindows1252Bytes) {
    const Bytes plain = AllByteValues(64);
    const auto encrypted = [&](std::u16string_view password) {
        return EncryptText(AlgorithmSha1, Rc4, plain, password);
    };
    EXPECT_EQ(encrypted(u"\u0142"), encrypted(u"?")) << "unmappable units hash as '?'";
    EXPECT_NE(encrypted(u"\u20ac"), encrypted(u"?")) << "the euro sign has a byte of its own";
    EXPECT_NE(encrypted(u"\u00fc"), encrypted(u"u"));
}

}  // namespace
}  // namespace nachtwache
