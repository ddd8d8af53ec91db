/*
 * Tests the cipher layer and the memory its secrets live in. EncryptText and DecryptText are
 * checked against containers from the test data and in round trips over several hashes and
 * lengths; the chunked transform of a prepared key is checked against the whole-text result; and
 * passwords are checked to be encoded as Windows-1252. SecretBytes and RunOnSecretStack are
 * checked through /proc/self/smaps and /proc/self/status: memory must come zeroed, stay apart
 * between secrets, be left out of core dumps, be wiped in forked children, and be locked only
 * within RLIMIT_MEMLOCK. Every cipher call uses RC4, and containers lose their header first, so
 * only the payload reaches the engine.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "crypt/CryptMod.h"
#include "crypt/SecretBytes.h"
#include "crypt/SecretStack.h"
#include "crypt/Windows1252.h"
#include "formats/Format0100.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::BytesOf;
using test::TestData;

// All cipher calls pass this identifier; UnknownAlgorithmOrCipherGivesEmptyResult shows that
// another value gives an empty result.
constexpr std::int32_t Rc4 = crypto::CALG_RC4;

Bytes Payload(const Bytes &container) {
    // Drops the first ContainerHeaderLength bytes, because the engine works on the payload only.
    return Bytes(container.begin() + ContainerHeaderLength, container.end());
}

// There is one instance per entry of OriginalContainers, each naming a file and its hash
// algorithm; all of them must decrypt with "geheim" to Brief.txt.
class CompatibleContainerTest : public testing::TestWithParam<test::OriginalContainer> {};

TEST_P(CompatibleContainerTest, DecryptsToTheOriginalLetter) {
    const Bytes container = TestData(GetParam().file);
    EXPECT_EQ(DecryptText(GetParam().algorithm, Rc4, Payload(container), u"geheim"),
              TestData("Brief.txt"));
}

TEST_P(CompatibleContainerTest, EncryptingTheLetterGivesTheSameBytes) {
    const Bytes container = TestData(GetParam().file);
    // Encryption is checked to reproduce the stored payload byte for byte: the same letter,
    // algorithm and password must give exactly these bytes.
    EXPECT_EQ(EncryptText(GetParam().algorithm, Rc4, TestData("Brief.txt"), u"geheim"),
              Payload(container));
}

INSTANTIATE_TEST_SUITE_P(Windows, CompatibleContainerTest,
                         testing::ValuesIn(test::OriginalContainers));

// Every byte value, NUL and the upper half included, over a length that is no multiple
// of anything.
Bytes AllByteValues(std::size_t length) {
    Bytes data(length);
    for (std::size_t index = 0; index < length; ++index) {
        // Because 7 is odd, index*7 hits every value once in each run of 256 bytes, and index/256
        // shifts the pattern from one run to the next. For example, index 37 gives 259, stored as
        // 3, and index 256 gives 1793, stored as 1.
        data[index] = static_cast<std::uint8_t>(index * 7 + index / 256);
    }
    return data;
}

class RoundTripTest : public testing::TestWithParam<std::tuple<Algorithm, std::size_t>> {};

TEST_P(RoundTripTest, DecryptRestoresWhatEncryptProduced) {
    const auto [algorithm, length] = GetParam();
    const Bytes plain = AllByteValues(length);
    const Bytes cipher = EncryptText(algorithm, Rc4, plain, u"Kennwort");
    // RC4 is a stream cipher, so n bytes in give n bytes out.
    ASSERT_EQ(cipher.size(), plain.size());
    // Skipped for lengths 0 and 1: an empty text always equals itself, and a single byte may equal
    // its cipher by chance.
    if (length > 1) {
        EXPECT_NE(cipher, plain);
    }
    EXPECT_EQ(EncryptText(algorithm, Rc4, plain, u"Kennwort"), cipher) << "deterministic";
    EXPECT_EQ(DecryptText(algorithm, Rc4, cipher, u"Kennwort"), plain);
}

// The lengths cover empty input, one and two bytes, both sides of 256, and 4099, which is no
// multiple of a page or block.
INSTANTIATE_TEST_SUITE_P(AllHashes, RoundTripTest,
                         testing::Combine(testing::Values(Algorithm::Md2, Algorithm::Md5,
                                                          Algorithm::Sha1),
                                          testing::Values(0, 1, 2, 255, 256, 4099)));

TEST(CipherEngine, EmptyPasswordIsAPasswordLikeAnyOther) {
    const Bytes plain = AllByteValues(100);
    const Bytes cipher = EncryptText(Algorithm::Md5, Rc4, plain, u"");
    EXPECT_NE(cipher, plain);
    // An empty password and a single blank have to derive different keys.
    EXPECT_NE(cipher, EncryptText(Algorithm::Md5, Rc4, plain, u" "));
    EXPECT_EQ(DecryptText(Algorithm::Md5, Rc4, cipher, u""), plain);
}

TEST(CipherEngine, WrongPasswordOrHashGivesGarbageOfTheSameLength) {
    const Bytes letter = TestData("Brief.txt");
    const Bytes payload = Payload(TestData("Brief-md5.txt.nachtwache"));
    for (const auto &[algorithm, password] :
         {std::pair<Algorithm, std::u16string>{Algorithm::Md5, u"Geheim"},
          {Algorithm::Sha1, u"geheim"}}) {
        // A password differing only in case, or the wrong hash, decrypts without any error to
        // bytes of full length, so the result's size cannot tell a wrong password.
        const Bytes garbage = DecryptText(algorithm, Rc4, payload, password);
        EXPECT_EQ(garbage.size(), letter.size());
        EXPECT_NE(garbage, letter);
    }
}

TEST(CipherEngine, UnknownAlgorithmOrCipherGivesEmptyResult) {
    const Bytes plain = BytesOf("Inhalt");
    // Values of a 16-bit field, cast to Algorithm, that are expected to name no algorithm; both
    // directions must then return nothing.
    for (const std::int16_t field : {0, 4, -1, 0x7FFF}) {
        const auto algorithm = static_cast<Algorithm>(field);
        EXPECT_TRUE(EncryptText(algorithm, Rc4, plain, u"pw").empty()) << field;
        EXPECT_TRUE(DecryptText(algorithm, Rc4, plain, u"pw").empty()) << field;
    }
    EXPECT_TRUE(EncryptText(Algorithm::Md5, 0x6602 /* RC2 */, plain, u"pw").empty());
}

TEST(CipherEngine, ChunkedTransformMatchesTheWholeText) {
    const Bytes plain = AllByteValues(20000);
    const Bytes whole = EncryptText(Algorithm::Sha1, Rc4, plain, u"pw");
    auto key = PrepareCipherKey(Algorithm::Sha1, Rc4, u"pw");
    ASSERT_TRUE(key);
    Bytes chunked = plain;
    std::span<std::uint8_t> rest(chunked);
    // After these chunks, which total 11193 bytes, the final call transforms the 8807 bytes left,
    // so the key stream has to carry on correctly across calls whatever the boundaries.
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
    // Each UTF-16 unit becomes exactly one byte, so a character outside the code page that needs a
    // surrogate pair becomes two bytes.
    const SecretBytes bytes = EncodeWindows1252Secret(GetParam().text);
    EXPECT_EQ(Bytes(bytes.bytes().begin(), bytes.bytes().end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Test,
    testing::Values(EncodingCase{u"", {}},
                    EncodingCase{u"Schl\u00fcssel",
                                 {0x53, 0x63, 0x68, 0x6C, 0xFC, 0x73, 0x73, 0x65, 0x6C}},
                    EncodingCase{u"\u20ac\u00df\u00e9", {0x80, 0xDF, 0xE9}},
                    EncodingCase{u"Schl\u00fcssel\u20ac",
                                 {0x53, 0x63, 0x68, 0x6C, 0xFC, 0x73, 0x73, 0x65, 0x6C, 0x80}},
                    // The controls the code page leaves open keep their number, as on Windows.
                    EncodingCase{u"\u0081\u008d\u008f\u0090\u009d", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
                    EncodingCase{u"\u201eZitat\u201c", {0x84, 'Z', 'i', 't', 'a', 't', 0x93}},
                    // Not in the code page: one "?" per UTF-16 unit, also for a surrogate pair.
                    EncodingCase{u"\u0142\u4e2d", {'?', '?'}},
                    EncodingCase{u"\u0080\u009f\u00a0", {'?', '?', 0xA0}},
                    EncodingCase{u"a\U0001F511b", {'a', '?', '?', 'b'}}));

TEST(Windows1252, EveryByteRoundTripsThroughItsCharacter) {
    int specials = 0;
    // Every byte is decoded to its character and encoded back; the result must be the same byte.
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        const char16_t character = DecodeWindows1252(byte);
        EXPECT_EQ(Windows1252Byte(character), byte) << value;
        specials += character > 0xFF ? 1 : 0;
    }
    // 27 of the 32 values from 0x80 to 0x9F decode above 0xFF; the other five keep their own
    // number, as in the encoding cases.
    EXPECT_EQ(specials, 27) << "the code page's own characters in 0x80 to 0x9F";
    EXPECT_EQ(DecodeWindows1252(0x80), u'\u20ac');
    EXPECT_EQ(DecodeWindows1252(0x9F), u'\u0178');
    EXPECT_EQ(DecodeWindows1252(0xFC), u'\u00fc');
}

TEST(Windows1252, NamesEachUnmappableCharacterOnce) {
    EXPECT_EQ(UnmappableWindows1252(u"Schl\u00fcssel\u20ac"), u"");
    EXPECT_EQ(UnmappableWindows1252(u"\u043f\u0430\u0440\u043e\u043b\u044c"),
              u"\u043f\u0430\u0440\u043e\u043b\u044c");
    // Each unmappable character is named once, in order of first appearance: the first of them,
    // which occurs twice, is named once before the last.
    EXPECT_EQ(UnmappableWindows1252(u"a\u03b1b\u03b1\u0142"), u"\u03b1\u0142");
    EXPECT_EQ(UnmappableWindows1252(u"\U0001F511x\U0001F511"), u"\U0001F511")
        << "a character beyond 16 bits is named whole";
}

TEST(CipherEngine, OldContainersOfUnmappablePasswordsStillOpen) {
    // The original turned every such character into "?", so its containers made with
    // "??????" open with any six of them, as they always did.
    const Bytes plain = TestData("Brief.txt");
    // Each of the six units of the second password is outside the code page and encodes to "?", so
    // both passwords give the same key bytes.
    const Bytes container = EncryptText(Algorithm::Md2, Rc4, plain, u"??????");
    EXPECT_EQ(DecryptText(Algorithm::Md2, Rc4, container, u"\u043f\u0430\u0440\u043e\u043b\u044c"),
              plain);
}

// Sees every wiped buffer of SecretBytes.
std::vector<Bytes> wipedBuffers;
// Copies each wiped span, so the test can count the wipes and check that each buffer was zeroed.
void RecordWiped(std::span<const std::uint8_t> wiped) {
    wipedBuffers.emplace_back(wiped.begin(), wiped.end());
}

TEST(SecretBytes, WipesItsBytesOnceWhenItGoes) {
    wipedBuffers.clear();
    // The observer is a process-wide hook. It is cleared after the scope has ended, so the
    // destructor's wipe is still recorded and later tests record nothing.
    SecretBytes::setWipeObserver(RecordWiped);
    {
        SecretBytes secret = EncodeWindows1252Secret(u"geheim");
        ASSERT_EQ(secret.size(), 6u);
        EXPECT_EQ(Bytes(secret.bytes().begin(), secret.bytes().end()), BytesOf("geheim"));
        SecretBytes moved = std::move(secret);
        EXPECT_TRUE(secret.empty());
        EXPECT_TRUE(wipedBuffers.empty()) << "a move hands the bytes on, it does not copy them";
        // The assignment wipes the six bytes of "geheim" at once. At the end of the scope, "neu"
        // is wiped, giving a three-byte entry; the moved-from secret adds nothing.
        moved = EncodeWindows1252Secret(u"neu");
        ASSERT_EQ(wipedBuffers.size(), 1u) << "replaced bytes are wiped";
    }
    SecretBytes::setWipeObserver(nullptr);
    ASSERT_EQ(wipedBuffers.size(), 2u);
    EXPECT_EQ(wipedBuffers[0], Bytes(6, 0));
    EXPECT_EQ(wipedBuffers[1], Bytes(3, 0));
}

bool AllZeros(const SecretBytes &secret) {
    return std::ranges::all_of(secret.bytes(), [](std::uint8_t byte) { return byte == 0; });
}

// Small secrets share pages that are given out again; large ones have their own.
const std::size_t PageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

TEST(SecretBytes, ComeAsZerosAndApartWhateverWasThereBefore) {
    // Sizes on both sides of a page try both the shared pages and the separate mappings.
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{100}, PageSize, PageSize + 1, 3 * PageSize}) {
        SCOPED_TRACE(size);
        // More at once than the pool maps at a time, each filled, then all given back.
        std::vector<SecretBytes> held;
        for (int index = 0; index < 40; ++index) {
            held.emplace_back(size);
            ASSERT_TRUE(AllZeros(held.back()));
            // Each secret is filled with its own nonzero value, index + 1, so overlapping memory
            // shows up as a wrong value.
            std::ranges::fill(held.back().bytes(), static_cast<std::uint8_t>(index + 1));
        }
        for (std::size_t index = 0; index < held.size(); ++index) {
            EXPECT_TRUE(std::ranges::all_of(held[index].bytes(),
                                            [&](std::uint8_t byte) { return byte == index + 1; }))
                << "secret " << index << " was overwritten by another";
        }
        held.clear();
        // The new secrets may reuse the memory just given back, yet must still come as zeros.
        for (int index = 0; index < 40; ++index) {
            held.emplace_back(size);
            EXPECT_TRUE(AllZeros(held.back())) << "a secret shows what an earlier one held";
        }
    }
}

TEST(SecretBytes, AreTakenAndGivenBackFromManyThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> faults{0};
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([thread, &faults] {
            for (int round = 0; round < 2000; ++round) {
                // Four threads with 2000 rounds each take sizes from 16 to 79 bytes.
                SecretBytes secret(16 + static_cast<std::size_t>(round % 64));
                faults += AllZeros(secret) ? 0 : 1;
                std::ranges::fill(secret.bytes(), static_cast<std::uint8_t>(thread + 1));
                // Yielding between the fill and the check lets other threads take and return
                // memory in between, so a block handed to two threads at once shows up as a
                // foreign byte.
                std::this_thread::yield();
                faults += std::ranges::all_of(secret.bytes(),
                                              [&](std::uint8_t byte) { return byte == thread + 1; })
                              ? 0
                              : 1;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(faults.load(), 0);
}

// The kernel's flags of the mapping that holds address: "dd" keeps it out of core dumps,
// "wf" wipes it in a forked child.
std::string MappingFlags(const void *address) {
    // In smaps, each mapping begins with a "begin-end perms ..." line, followed by field lines
    // that end with "VmFlags:".
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        // The dash check is needed because field names starting with hex letters, such as
        // "AnonHugePages:", still parse a number; only a real range line has a dash after it.
        if (range >> std::hex >> begin >> dash >> end && dash == '-') {
            inside = begin <= wanted && wanted < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    return {};
}

TEST(SecretBytes, StayOutOfCoreDumpsAndForkedChildren) {
    // 8 bytes come from the shared pages and two pages from a mapping of their own, so both kinds
    // are checked.
    for (const std::size_t size : {std::size_t{8}, 2 * PageSize}) {
        SCOPED_TRACE(size);
        const SecretBytes secret(size);
        const std::string flags = MappingFlags(secret.bytes().data());
        ASSERT_FALSE(flags.empty());
        EXPECT_NE(flags.find(" dd"), std::string::npos) << flags;
        EXPECT_NE(flags.find(" wf"), std::string::npos) << flags;
    }
}

// The derivation's stack is secret pages: out of dumps while it runs, zeros once it ended.
TEST(SecretStack, WorkRunsOnPagesLeftOutOfDumpsAndWipedAfterwards) {
#ifdef NACHTWACHE_SANITIZED
    GTEST_SKIP() << "AddressSanitizer moves locals to stacks of its own";
#endif
    // volatile keeps the writes and later reads of the marker from being dropped.
    volatile std::uint8_t *left = nullptr;
    std::string flags;
    // RunOnSecretStack reports by its result whether the work could run on the secret stack.
    ASSERT_TRUE(RunOnSecretStack([&] {
        // Large: the thread's own end reuses the top of what the work used.
        volatile std::uint8_t mark[8192];
        for (auto &byte : mark) {
            byte = 0xA5;
        }
        left = mark;
        flags = MappingFlags(const_cast<std::uint8_t *>(mark));
    }));
    EXPECT_NE(flags.find(" dd"), std::string::npos) << flags;
    // The stack stays mapped for the next derivation, so what it holds can be read.
    int leftOver = 0;
    for (std::size_t index = 0; index < 8192; ++index) {
        leftOver += left[index] == 0xA5;
    }
    EXPECT_EQ(leftOver, 0);
}

// What the kernel counts as locked for the process, in bytes.
std::size_t LockedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmLck:")) {
            // The line reads like "VmLck:   16 kB"; stoul skips the blanks and stops at " kB",
            // giving 16 * 1024 = 16384 bytes.
            return std::stoul(line.substr(6)) * 1024;
        }
    }
    return 0;
}

// Pages are locked one by one as secrets are handed out, never past the lock limit less
// libsodium's share; the first secret is locked, the rest stay out of dumps all the same.
TEST(SecretBytes, LockedPageByPageWithinTheLimit) {
#ifdef NACHTWACHE_SANITIZED
    GTEST_SKIP() << "AddressSanitizer turns mlock into nothing";
#endif
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_MEMLOCK, &original), 0);
    const std::size_t before = LockedBytes();
    constexpr std::size_t Room = 64 * 1024;
    constexpr std::size_t LibsodiumShare = 16 * 1024;
    rlimit small = original;
    // The limit is lowered to at most 64 KiB above what is locked already, unless it is lower
    // still.
    small.rlim_cur = std::min<rlim_t>(original.rlim_cur, before + Room);
    ASSERT_EQ(setrlimit(RLIMIT_MEMLOCK, &small), 0);
    {
        std::vector<SecretBytes> secrets;
        for (int count = 0; count < 40; ++count) {
            // With 4096-byte pages, 40 pages are 160 KiB, more than the room, so some secrets must
            // remain unlocked.
            secrets.emplace_back(PageSize);
        }
        secrets.emplace_back(3 * PageSize);
        EXPECT_NE(MappingFlags(secrets.front().bytes().data()).find(" lo"), std::string::npos);
        // At least 16 KiB of the limit has to stay free for libsodium's own locking.
        EXPECT_LE(LockedBytes(), small.rlim_cur - LibsodiumShare) << "room left for libsodium";
        for (const SecretBytes &secret : secrets) {
            EXPECT_NE(MappingFlags(secret.bytes().data()).find(" dd"), std::string::npos);
        }
    }
    // Restores the original limit so that later tests can lock as before.
    EXPECT_EQ(setrlimit(RLIMIT_MEMLOCK, &original), 0);
}

TEST(CipherEngine, PasswordIsHashedAsItsWindows1252Bytes) {
    const Bytes plain = AllByteValues(64);
    const auto encrypted = [&](std::u16string_view password) {
        return EncryptText(Algorithm::Sha1, Rc4, plain, password);
    };
    // One unmappable unit hashes like "?", while characters in the code page hash as their own
    // byte, different from any plain letter.
    EXPECT_EQ(encrypted(u"\u0142"), encrypted(u"?")) << "unmappable units hash as '?'";
    EXPECT_NE(encrypted(u"\u20ac"), encrypted(u"?")) << "the euro sign has a byte of its own";
    EXPECT_NE(encrypted(u"\u00fc"), encrypted(u"u"));
}

}  // namespace
}  // namespace nachtwache
