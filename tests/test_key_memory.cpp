// Once Unlock has made the original container's key, nothing of the password, the hash
// or the key is left in the process's memory: not in Nettle's hash context, not on a
// stack, not in a freed block. Only the cipher's state, which the run needs, remains.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <nettle/md2.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "run/Module1.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

// The password, each byte one higher than meant, so that the binary holds no copy of it;
// all in Windows-1252's ASCII range but for "ä" (UTF-8 C3 A4, Windows-1252 E4).
constexpr std::uint8_t Shifted[] = {'X', 0xC4, 0xA5, 'u', 'f', 'o', 'e', 'b', 0x75, 'i', 't',
                                    '.', 'I',  'f',  'y', 'f', '.', '8', '2', ':',  ':'};
volatile std::uint8_t shift = 1;

// Needles and the room to read memory into, in one mapping of their own that the search
// leaves out: it finds only copies made by others.
class Search {
public:
    Search() {
        area_ = static_cast<std::uint8_t *>(
            mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(area_, MAP_FAILED);
    }
    ~Search() { munmap(area_, Size); }
    Search(const Search &) = delete;
    Search &operator=(const Search &) = delete;

    // Room for a needle of the given length, kept in the search's own mapping.
    std::span<std::uint8_t> needle(std::size_t length) {
        const std::span<std::uint8_t> room(area_ + used_, length);
        used_ += length;
        needles_.push_back(room);
        return room;
    }

    // Copies of each needle elsewhere, in the order they were made.
    std::vector<int> copies() const {
        std::vector<int> found;
        for (const auto &needle : needles_) {
            found.push_back(copiesOf(needle));
        }
        return found;
    }

private:
    static constexpr std::size_t Size = 2 << 20;
    static constexpr std::size_t Chunk = 1 << 20;

    int copiesOf(std::span<const std::uint8_t> needle) const {
        const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        EXPECT_GE(memory, 0);
        const auto ours = reinterpret_cast<std::uintptr_t>(area_);
        std::ifstream maps("/proc/self/maps");
        int found = 0;
        for (std::string line; std::getline(maps, line);) {
            std::istringstream fields(line);
            std::uintptr_t begin = 0;
            std::uintptr_t end = 0;
            char dash = 0;
            std::string permissions;
            fields >> std::hex >> begin >> dash >> end >> permissions;
            // Writable memory: the heap, the stacks, the libraries' data, secret pages.
            if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w' ||
                line.find("[vvar]") != std::string::npos) {
                continue;
            }
            found += copiesIn(memory, needle, begin, std::min(end, std::max(begin, ours)));
            found += copiesIn(memory, needle, std::max(begin, std::min(end, ours + Size)), end);
        }
        close(memory);
        return found;
    }

    int copiesIn(int memory, std::span<const std::uint8_t> needle, std::uintptr_t begin,
                 std::uintptr_t end) const {
        std::uint8_t *room = area_ + Size - Chunk;
        int found = 0;
        for (std::uintptr_t at = begin; at + needle.size() <= end;) {
            const std::size_t want = std::min<std::size_t>(Chunk, end - at);
            const ssize_t got = pread(memory, room, want, static_cast<off_t>(at));
            if (got < static_cast<ssize_t>(needle.size())) {
                break;
            }
            const std::uint8_t *last = room + got;
            for (const std::uint8_t *hit = room;
                 (hit = static_cast<const std::uint8_t *>(memmem(
                      hit, static_cast<std::size_t>(last - hit), needle.data(), needle.size()))) !=
                 nullptr;
                 ++hit) {
                ++found;
            }
            if (static_cast<std::size_t>(got) < want || at + want == end) {
                break;
            }
            at += want - (needle.size() - 1);
        }
        return found;
    }

    std::uint8_t *area_ = nullptr;
    std::size_t used_ = 0;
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
