// The engine's RC4 comes from OpenSSL where its legacy provider loads, else from Nettle.
// Both must give the bytes of Nettle's RC4 keyed as the original program keys it. ctest
// runs these once more with no provider to load (NACHTWACHE_EXPECTED_RC4=Nettle).
#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md2.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "crypt/CryptMod.h"
#include "run/Transfer.h"

namespace nachtwache {

namespace crypto {
void PrintTo(Rc4Backend backend, std::ostream *out) {
    *out << (backend == Rc4Backend::OpenSsl ? "OpenSSL" : "Nettle");
}
}  // namespace crypto

namespace {

constexpr std::int32_t Rc4 = 26625;
constexpr std::size_t Chunk = TransferChunkSize;

crypto::Rc4Backend ExpectedBackend() {
    const char *expected = std::getenv("NACHTWACHE_EXPECTED_RC4");
    return expected != nullptr && std::string(expected) == "Nettle" ? crypto::Rc4Backend::Nettle
                                                                    : crypto::Rc4Backend::OpenSsl;
}

TEST(Rc4Backend, OpenSslWhereItsLegacyProviderLoadsElseNettle) {
    EXPECT_EQ(crypto::ActiveRc4Backend(), ExpectedBackend());
}

// The reference: Nettle's RC4 under 5 bytes of the ASCII password's hash and 11 zeros.
Bytes ReferenceKeystream(Algorithm algorithm, const std::string &password, std::size_t length) {
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> digest{};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(password.data());
    if (algorithm == Algorithm::Md2) {
        md2_ctx context;
        md2_init(&context);
        md2_update(&context, password.size(), bytes);
        md2_digest(&context, MD2_DIGEST_SIZE, digest.data());
    } else if (algorithm == Algorithm::Md5) {
        md5_ctx context;
        md5_init(&context);
        md5_update(&context, password.size(), bytes);
        md5_digest(&context, MD5_DIGEST_SIZE, digest.data());
    } else {
        sha1_ctx context;
        sha1_init(&context);
        sha1_update(&context, password.size(), bytes);
        sha1_digest(&context, SHA1_DIGEST_SIZE, digest.data());
    }
    std::array<std::uint8_t, 16> key{};
    std::copy_n(digest.begin(), 5, key.begin());
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, key.size(), key.data());
    Bytes stream(length, 0);
    arcfour_crypt(&rc4, stream.size(), stream.data(), stream.data());
    return stream;
}

// Zeros through the engine in pieces of the given sizes, then what is left in one go.
Bytes EngineKeystream(Algorithm algorithm, const std::u16string &password, std::size_t length,
                      const std::vector<std::size_t> &pieces = {}) {
    auto key = PrepareCipherKey(algorithm, Rc4, password);
    EXPECT_TRUE(key);
    Bytes stream(length, 0);
    std::span<std::uint8_t> rest(stream);
    for (const std::size_t piece : pieces) {
        key->transform(rest.first(piece));
        rest = rest.subspan(piece);
    }
    key->transform(rest);
    return stream;
}

TEST(Rc4Engine, OneMebibyteKeystreamEqualsNettlesForEveryHash) {
    for (const Algorithm algorithm : {Algorithm::Md2, Algorithm::Md5, Algorithm::Sha1}) {
        EXPECT_EQ(EngineKeystream(algorithm, u"geheim", std::size_t{1} << 20),
                  ReferenceKeystream(algorithm, "geheim", std::size_t{1} << 20))
            << "algorithm " << static_cast<int>(algorithm);
    }
}

class Rc4LengthTest : public testing::TestWithParam<std::size_t> {};

TEST_P(Rc4LengthTest, WholeTransformEqualsNettles) {
    EXPECT_EQ(EngineKeystream(Algorithm::Sha1, u"Kennwort", GetParam()),
              ReferenceKeystream(Algorithm::Sha1, "Kennwort", GetParam()));
}

// Word and block sizes of the assembly, and the streamed run's chunk.
INSTANTIATE_TEST_SUITE_P(Boundaries, Rc4LengthTest,
                         testing::Values(0, 1, 7, 8, 9, 15, 16, 17, 255, 256, 257, 4095, 4096, 4097,
                                         Chunk - 1, Chunk, Chunk + 1, 2 * Chunk + 7));

struct PiecesCase {
    const char *name;
    std::vector<std::size_t> pieces;
};

class Rc4PiecesTest : public testing::TestWithParam<PiecesCase> {};

// Odd pieces leave later ones starting at every alignment.
TEST_P(Rc4PiecesTest, PiecesInOrderEqualOneWholeTransform) {
    const auto &pieces = GetParam().pieces;
    const std::size_t length = std::accumulate(pieces.begin(), pieces.end(), std::size_t{3});
    EXPECT_EQ(EngineKeystream(Algorithm::Md5, u"Kennwort", length, pieces),
              ReferenceKeystream(Algorithm::Md5, "Kennwort", length));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, Rc4PiecesTest,
    testing::Values(PiecesCase{"SmallOdd", {1, 2, 3, 5, 7, 11, 13, 0, 17}},
                    PiecesCase{"AroundEightBytes", {7, 8, 9, 1, 8, 15, 16, 17}},
                    PiecesCase{"AroundTheChunk", {Chunk - 1, Chunk, Chunk + 1, 1}},
                    PiecesCase{"ChunksAfterOneByte", {1, Chunk, Chunk, 4095}}),
    [](const testing::TestParamInfo<PiecesCase> &info) { return info.param.name; });

}  // namespace
}  // namespace nachtwache
