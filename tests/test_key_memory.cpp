// Once Unlock has made the original container's key, nothing of the password, the hash
// or the key is left in the process's memory: not in Nettle's hash context, not on a
// stack, not in a freed block. Only the cipher's state, which the run needs, remains.
#include <gtest/gtest.h>

#include <nettle/md2.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <string.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "run/Module1.h"
#include "support/MemorySearch.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

// The password, each byte one higher than meant, so that the binary holds no copy of it;
// all in Windows-1252's ASCII range but for "ä" (UTF-8 C3 A4, Windows-1252 E4).
constexpr std::uint8_t Shifted[] = {'X', 0xC4, 0xA5, 'u', 'f', 'o', 'e', 'b', 0x75, 'i', 't',
                                    '.', 'I',  'f',  'y', 'f', '.', '8', '2', ':',  ':'};
volatile std::uint8_t shift = 1;

// The needles, in the order they were made, and how many copies of each lie elsewhere.
class Search {
public:
    std::span<std::uint8_t> needle(std::size_t length) {
        needles_.push_back(memory_.needle(length));
        return needles_.back();
    }

    std::vector<int> copies() const {
        std::vector<int> found;
        for (const auto &needle : needles_) {
            found.push_back(memory_.copiesOf(needle));
        }
        return found;
    }

private:
    test::MemorySearch memory_{test::MemorySearch::Mappings::Writable};
    std::vector<std::span<std::uint8_t>> needles_;
};

// The password's UTF-8 bytes, made in place.
void Unshift(std::span<std::uint8_t> out) {
    for (std::size_t index = 0; index < out.size(); ++index) {
        out[index] = static_cast<std::uint8_t>(Shifted[index] - shift);
    }
}

// The hash of the Windows-1252 bytes into out (at most 20 bytes), its context wiped.
template <typename Context>
void Digest(void (*init)(Context *), void (*update)(Context *, std::size_t, const std::uint8_t *),
            void (*digest)(Context *, std::size_t, std::uint8_t *),
            std::span<const std::uint8_t> windows1252, std::span<std::uint8_t> out) {
    Context context;
    init(&context);
    update(&context, windows1252.size(), windows1252.data());
    digest(&context, out.size(), out.data());
    explicit_bzero(&context, sizeof context);
}

struct HashCase {
    Algorithm algorithm;
    std::size_t digestLength;
};

class KeyMemoryTest : public testing::TestWithParam<HashCase> {};

TEST_P(KeyMemoryTest, NothingOfThePasswordOrKeyStaysAfterUnlock) {
#ifdef NACHTWACHE_SANITIZED
    GTEST_SKIP() << "AddressSanitizer keeps freed blocks in quarantine";
#endif
    const HashCase hash = GetParam();
    test::TempFolder folder;
    test::WriteBytes(folder / "Brief.txt", test::BytesOf("Lieber Herr Nachbar,\n"));
    JobRequest request;
    request.path = folder / "Brief.txt";
    request.direction = RunDirection::Encrypt;
    request.algorithm = hash.algorithm;
    Outcome<Job> job = Prepare(std::move(request));
    ASSERT_TRUE(job.ok());

    Search search;
    const auto utf8 = search.needle(std::size(Shifted));
    Unshift(utf8);
    // "ä" is C3 A4 in UTF-8, E4 in Windows-1252.
    const auto windows1252 = search.needle(utf8.size() - 1);
    windows1252[0] = utf8[0];
    windows1252[1] = 0xE4;
    std::copy(utf8.begin() + 3, utf8.end(), windows1252.begin() + 2);
    const auto digest = search.needle(hash.digestLength);
    switch (hash.algorithm) {
        case Algorithm::Md2:
            Digest<md2_ctx>(md2_init, md2_update, md2_digest, windows1252, digest);
            break;
        case Algorithm::Md5:
            Digest<md5_ctx>(md5_init, md5_update, md5_digest, windows1252, digest);
            break;
        default:
            Digest<sha1_ctx>(sha1_init, sha1_update, sha1_digest, windows1252, digest);
    }
    const auto key = search.needle(16);
    std::copy_n(digest.begin(), 5, key.begin());

    SecretBytes password(utf8.size());
    std::copy(utf8.begin(), utf8.end(), password.bytes().begin());
    EXPECT_EQ(search.copies(), (std::vector<int>{1, 0, 0, 0})) << "the search finds the password";

    Outcome<Key> unlocked = Unlock(job.value(), std::move(password));
    ASSERT_TRUE(unlocked.ok());
    EXPECT_EQ(search.copies(), (std::vector<int>{0, 0, 0, 0}))
        << "password as UTF-8 and Windows-1252, the hash, the key";
}

INSTANTIATE_TEST_SUITE_P(Hashes, KeyMemoryTest,
                         testing::Values(HashCase{Algorithm::Md2, 16}, HashCase{Algorithm::Md5, 16},
                                         HashCase{Algorithm::Sha1, 20}),
                         [](const auto &info) {
                             return std::string(info.param.algorithm == Algorithm::Md2   ? "Md2"
                                                : info.param.algorithm == Algorithm::Md5 ? "Md5"
                                                                                         : "Sha1");
                         });

}  // namespace
}  // namespace nachtwache
