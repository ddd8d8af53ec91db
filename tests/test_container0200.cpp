// The strong container's engine against containers that PyNaCl made
// (tests/tools/make_0200_vectors.py), against damage, and against PyNaCl reading ours.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/StrongContainer.h"
#include "support/TempFolder.h"

namespace nachtwache::format0200 {
namespace {

using test::TestData;

// The Cyrillic and emoji characters make the password multi-byte UTF-8, which format 0200 must
// take as it stands.
constexpr std::string_view Password = "пароль🔑";
// One pass over 8192 KiB, the lowest memory ParameterBounds accepts, which keeps key derivation in
// these tests quick.
constexpr Parameters Small{1, 8192};

// Each byte is index * 31 plus the piece number, truncated to a byte. Index 1 gives 31, and the
// first byte of the second piece gives PieceLength * 31 + 1 mod 256, so swapped or repeated pieces
// decrypt to different text. The known vectors must hold exactly this text.
Bytes Pattern(std::size_t length) {
    Bytes plain(length);
    for (std::size_t index = 0; index < length; ++index) {
        plain[index] = static_cast<std::uint8_t>(index * 31 + index / PieceLength);
    }
    return plain;
}

// Copies the UTF-8 bytes of the text and nothing else, with no terminator.
SecretBytes Secret(std::string_view text) {
    SecretBytes secret(text.size());
    std::copy(text.begin(), text.end(), secret.bytes().begin());
    return secret;
}

// Loads tests' data file 0200/<name>.nachtwache, one of the PyNaCl-made vectors.
Bytes Vector(const std::string &name) {
    return TestData("0200/" + name + ".nachtwache");
}

// The salt and stream header the vector script uses.
void FixedRandom(std::span<std::uint8_t> out) {
    // A 16-byte request, the salt, gets 0x10, 0x11 and onwards. Any other size, such as the stream
    // header, counts up from 0x40.
    const std::uint8_t first = out.size() == 16 ? 0x10 : 0x40;
    for (std::size_t index = 0; index < out.size(); ++index) {
        out[index] = static_cast<std::uint8_t>(first + index);
    }
}

// Installs FixedRandom for the object's lifetime and sets the source back to nullptr when it is
// destroyed, so only the scope that holds one writes reproducible salts and stream headers.
class FixedRandomness {
public:
    FixedRandomness() { SetRandomSourceForTests(FixedRandom); }
    ~FixedRandomness() { SetRandomSourceForTests(nullptr); }
};

// How the reader answers a whole container, as one word per refusal for readable failures.
struct Outcome {
    std::string verdict;
    Bytes plain{};
};

std::string Word(HeadCheck check) {
    switch (check) {
        case HeadCheck::Valid:
            return "valid head";
        case HeadCheck::NeedsMore:
            return "needs more";
        case HeadCheck::Incompatible:
            return "incompatible";
        case HeadCheck::Damaged:
            return "damaged head";
        case HeadCheck::ParametersOutOfBounds:
            return "out of bounds";
    }
    return "?";
}

std::string Word(KeyCheck check) {
    switch (check) {
        case KeyCheck::Ok:
            return "key ok";
        case KeyCheck::WrongPassword:
            return "wrong password";
        case KeyCheck::DerivationFailed:
            return "derivation failed";
    }
    return "?";
}

std::string Word(RecordCheck check) {
    switch (check) {
        case RecordCheck::More:
            return "more";
        case RecordCheck::Final:
            return "opened";
        case RecordCheck::NotOpened:
            return "not opened";
        case RecordCheck::WrongTag:
            return "wrong tag";
        case RecordCheck::WrongLength:
            return "wrong length";
        case RecordCheck::Truncated:
            return "truncated";
        case RecordCheck::BytesAfterFinal:
            return "after final";
    }
    return "?";
}

// file:    the length is known, records come in chunks of `chunk` bytes;
// stream:  the length is learnt only at the end, the head as a pipe delivers it;
// records: one record at a time through openRecord and finish.
enum class Mode { File, Stream, Records };

// Runs the whole read path: ReadHead, then DeriveKey, then StartDecrypting, then the records. It
// stops at the first refusal and turns it into a word. The mode decides only how the head is
// offered and how the records are fed.
Outcome Open(const Bytes &container, std::string_view password, Mode mode,
             std::size_t chunk = 1 << 20) {
    const std::span<const std::uint8_t> all(container);
    HeadReading reading;
    // A pipe learns the total length only once the data runs out. So the total is given only when
    // fewer than ShortestLength bytes arrived.
    if (mode == Mode::Stream) {
        const auto start = all.first(std::min(all.size(), ShortestLength));
        const bool ended = start.size() < ShortestLength;
        reading =
            ReadHead(start, ended ? std::optional<std::uint64_t>(start.size()) : std::nullopt);
    } else {
        // A file's size is known, so ReadHead can tell a cut head (Damaged) from one that merely
        // needs more bytes.
        reading = ReadHead(all.first(std::min(all.size(), HeadLength)), all.size());
    }
    if (reading.check != HeadCheck::Valid) {
        return {Word(reading.check)};
    }
    KeyDerivation derivation = DeriveKey(*reading.head, Secret(password));
    if (derivation.check != KeyCheck::Ok) {
        return {Word(derivation.check)};
    }
    std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, *reading.head);
    if (!decryptor) {
        return {"no decryptor"};
    }

    Outcome outcome;
    // Records begin right after the head, whatever head bytes ReadHead looked at.
    const auto records = all.subspan(HeadLength);
    // The plain text a refused call leaves behind: none of it may stay in the output.
    const auto expectWiped = [](const Bytes &output) {
        EXPECT_TRUE(std::all_of(output.begin(), output.end(),
                                [](std::uint8_t byte) { return byte == 0xEE || byte == 0; }));
    };
    if (mode == Mode::Records) {
        // Each slice is one full record or the shorter tail. The final verdict comes from
        // finish(), which reports Truncated when no final record was seen.
        for (std::size_t offset = 0; offset < records.size();) {
            const auto record =
                records.subspan(offset, std::min(RecordLength, records.size() - offset));
            Bytes plain(RecordLength, 0xEE);
            const RecordProgress progress = decryptor->openRecord(record, plain);
            if (IsRefusal(progress.check)) {
                expectWiped(plain);
                return {Word(progress.check)};
            }
            outcome.plain.insert(outcome.plain.end(), plain.begin(),
                                 plain.begin() + progress.produced);
            offset += progress.consumed;
        }
        outcome.verdict = Word(decryptor->finish());
        return outcome;
    }

    // Unconsumed bytes carry over in pending until the next chunk completes a record. The input
    // counts as ended only after a chunk shorter than chunk. For example, with 10 record bytes and
    // chunk 5, the calls get 5, 10 and then 0 more bytes, and only the third passes ended.
    Bytes pending;
    std::size_t read = 0;
    while (true) {
        const std::size_t more = std::min(chunk, records.size() - read);
        pending.insert(pending.end(), records.begin() + read, records.begin() + read + more);
        read += more;
        const bool ended = read == records.size() && more < chunk;
        // pending.size() bytes of output are enough, because a record's plain text is always
        // shorter than the record.
        Bytes plain(pending.size(), 0xEE);
        const RecordProgress progress = decryptor->openRecords(pending, ended, plain);
        if (IsRefusal(progress.check)) {
            expectWiped(plain);
            return {Word(progress.check)};
        }
        outcome.plain.insert(outcome.plain.end(), plain.begin(), plain.begin() + progress.produced);
        pending.erase(pending.begin(), pending.begin() + progress.consumed);
        if (ended) {
            // The call that sees the end must also open the final record, and the decryptor must
            // then report finished().
            EXPECT_EQ(progress.check, RecordCheck::Final);
            EXPECT_TRUE(decryptor->finished());
            outcome.verdict = Word(progress.check);
            return outcome;
        }
    }
}

// Writes a container as a run does, in chunks of `chunk` plain bytes.
Bytes Seal(const Bytes &plain, std::string_view password, Parameters parameters,
           std::size_t chunk = 1 << 20) {
    // StartEncrypting derives the key and builds the head. The records are appended after the head
    // bytes.
    Encrypting encrypting = StartEncrypting(Secret(password), parameters);
    EXPECT_EQ(encrypting.check, KeyCheck::Ok);
    if (!encrypting.encryptor) {
        return {};
    }
    Encryptor &encryptor = *encrypting.encryptor;
    const auto head = encryptor.head().bytes();
    Bytes container(head.begin(), head.end());
    Bytes pending;
    std::size_t read = 0;
    // A do-loop so that even empty plain text makes one ended call, which writes the final record.
    // The loop also stops on a recorded failure, which keeps it from spinning when the encryptor
    // never finishes.
    do {
        const std::size_t more = std::min(chunk, plain.size() - read);
        pending.insert(pending.end(), plain.begin() + read, plain.begin() + read + more);
        read += more;
        const bool ended = read == plain.size() && more < chunk;
        // SealedLength sizes the output exactly: the check below requires produced to match it.
        Bytes records(SealedLength(pending.size(), ended));
        const SealProgress progress = encryptor.sealRecords(pending, ended, records);
        EXPECT_TRUE(progress.ok);
        EXPECT_EQ(progress.produced, records.size());
        container.insert(container.end(), records.begin(), records.begin() + progress.produced);
        pending.erase(pending.begin(), pending.begin() + progress.consumed);
    } while (!encryptor.finished() && !testing::Test::HasFailure());
    return container;
}

// --- Known containers made by PyNaCl -------------------------------------------------------

struct Known {
    const char *name;
    std::size_t length;
    Parameters parameters;
    std::string_view password;
};

// The lengths sit at and around one piece boundary, plus one several-piece length. The last row
// uses WrittenParameters and a different password.
const Known KnownContainers[] = {
    {"empty", 0, Small, Password},
    {"one", 1, Small, Password},
    {"piece-less-one", PieceLength - 1, Small, Password},
    {"piece", PieceLength, Small, Password},
    {"piece-plus-one", PieceLength + 1, Small, Password},
    {"three-pieces-plus-five", 3 * PieceLength + 5, Small, Password},
    {"written-parameters", 1000, WrittenParameters, "Kennwort"},
};

class KnownContainerTest : public testing::TestWithParam<Known> {};

TEST_P(KnownContainerTest, OpensToThePlainText) {
    const Known &known = GetParam();
    const Bytes container = Vector(known.name);
    // The vector's size must match ContainerLength, and PlainLength must undo it.
    ASSERT_EQ(container.size(), ContainerLength(known.length));
    EXPECT_EQ(PlainLength(container.size()), known.length);
    for (const Mode mode : {Mode::File, Mode::Stream, Mode::Records}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const Outcome outcome = Open(container, known.password, mode);
        EXPECT_EQ(outcome.verdict, "opened");
        EXPECT_TRUE(outcome.plain == Pattern(known.length));
    }
}

TEST_P(KnownContainerTest, WriterMakesTheSameBytes) {
    const Known &known = GetParam();
    // With the salt and stream header fixed to the vector script's values, the writer must
    // reproduce the vector byte for byte.
    const FixedRandomness fixed;
    EXPECT_TRUE(Seal(Pattern(known.length), known.password, known.parameters) ==
                Vector(known.name));
}

// Test names may not contain '-', so hyphens become underscores.
INSTANTIATE_TEST_SUITE_P(PyNaCl, KnownContainerTest, testing::ValuesIn(KnownContainers),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Chunk sizes around every record and piece boundary give the same bytes both ways.
TEST(Format0200, ChunkSizesDoNotChangeTheBytes) {
    const Bytes container = Vector("three-pieces-plus-five");
    const Bytes plain = Pattern(3 * PieceLength + 5);
    // Chunk sizes of 1, 16 and one byte either side of a record make chunks split records at every
    // offset.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{16}, RecordLength - 1, RecordLength,
                                    RecordLength + 1, 2 * RecordLength, std::size_t{1} << 20}) {
        SCOPED_TRACE(chunk);
        const Outcome outcome = Open(container, Password, Mode::File, chunk);
        EXPECT_EQ(outcome.verdict, "opened");
        EXPECT_TRUE(outcome.plain == plain);
    }
    const FixedRandomness fixed;
    // Sealing is cut at plain-text piece boundaries instead, since the writer is fed plain bytes.
    for (const std::size_t chunk : {std::size_t{1000}, PieceLength - 1, PieceLength,
                                    PieceLength + 1, 3 * PieceLength + 5, std::size_t{1} << 20}) {
        SCOPED_TRACE(chunk);
        EXPECT_TRUE(Seal(plain, Password, Small, chunk) == container);
    }
}

// Without the seam every container gets its own salt and stream header.
TEST(Format0200, FreshRandomnessForEveryContainer) {
    const Bytes plain = Pattern(PieceLength + 1);
    const Bytes first = Seal(plain, Password, Small);
    const Bytes second = Seal(plain, Password, Small);
    ASSERT_EQ(first.size(), second.size());
    // Offsets 32–47 hold the 16-byte salt and 48–71 the 24-byte stream header, the two sizes that
    // FixedRandom distinguishes.
    EXPECT_FALSE(std::equal(first.begin() + 32, first.begin() + 48, second.begin() + 32));
    EXPECT_FALSE(std::equal(first.begin() + 48, first.begin() + 72, second.begin() + 48));
    for (const Bytes *container : {&first, &second}) {
        const Outcome outcome = Open(*container, Password, Mode::File);
        EXPECT_EQ(outcome.verdict, "opened");
        EXPECT_TRUE(outcome.plain == plain);
    }
}

// PyNaCl opens what our writer makes at the written parameters, through libsodium's own
// random salt and init_push.
TEST(Format0200, PyNaClOpensOurContainer) {
    // Exit status 0 only if the interpreter can import the bindings. Anything else skips the test
    // instead of failing it.
    const int status = std::system(NACL_PYTHON " -c 'import nacl.bindings' 2>/dev/null");
    if (status != 0) {
        GTEST_SKIP() << "PyNaCl (python3-nacl) is not installed";
    }
    const test::TempFolder folder;
    const std::size_t length = 3 * PieceLength + 5;
    test::WriteBytes(folder / "ours.nachtwache",
                     Seal(Pattern(length), Password, WrittenParameters));
    // Passes the file path, the password and the expected plain length to the tool's verify
    // command, quoting the path and password for the shell. Exit status 0 means the tool accepted
    // it.
    const std::string command = std::string(NACL_PYTHON " " VECTOR_TOOL " verify '") +
                                (folder / "ours.nachtwache") + "' '" + std::string(Password) +
                                "' " + std::to_string(length);
    const int verified = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(verified));
    EXPECT_EQ(WEXITSTATUS(verified), 0);
}

// --- Damaged containers ----------------------------------------------------------------------

constexpr std::size_t RecordAt(std::size_t index) {
    // For example, RecordAt(0) is HeadLength, and RecordAt(3) is the start of the final record of
    // the three-pieces-plus-five vector.
    return HeadLength + index * RecordLength;
}

struct Damage {
    std::string name;
    std::function<Bytes()> container;
    std::string verdict;
};

// Each row builds its container only when called, from a fresh copy of the three-pieces-plus-five
// vector.
Bytes Changed(const std::function<void(Bytes &)> &change) {
    Bytes container = Vector("three-pieces-plus-five");
    change(container);
    return container;
}

std::function<Bytes()> Flipped(std::size_t offset) {
    return [offset] { return Changed([offset](Bytes &bytes) { bytes[offset] ^= 0x01; }); };
}

std::function<Bytes()> CutAt(std::size_t length) {
    return [length] { return Changed([length](Bytes &bytes) { bytes.resize(length); }); };
}

// Overwrites passes at bytes 24–27 and memory KiB at 28–31, low byte first. The head is otherwise
// untouched.
std::function<Bytes()> WithParameters(std::uint32_t passes, std::uint32_t kib) {
    return [=] {
        return Changed([=](Bytes &bytes) {
            for (std::size_t index = 0; index < 4; ++index) {
                bytes[24 + index] = static_cast<std::uint8_t>(passes >> (8 * index));
                bytes[28 + index] = static_cast<std::uint8_t>(kib >> (8 * index));
            }
        });
    };
}

std::function<Bytes()> Crafted(const std::string &name) {
    return [name] { return Vector("crafted-" + name); };
}

std::vector<Damage> Damages() {
    // The full length of the undamaged vector, used for damage at its very end.
    const std::size_t end = ContainerLength(3 * PieceLength + 5);
    std::vector<Damage> rows = {
        {"magic", Flipped(3), "incompatible"},
        {"version 0201", Flipped(19), "incompatible"},
        {"method 0000", Flipped(23), "incompatible"},
        {"passes 0", Flipped(24), "out of bounds"},
        {"memory's high byte", Flipped(31), "out of bounds"},
        {"stream header in the head", Flipped(60), "not opened"},
        // A changed salt or check value cannot be told from a wrong password: the check
        // value, compared with what the password and salt give, is the only witness.
        {"salt", Flipped(40), "wrong password"},
        {"check value", Flipped(90), "wrong password"},
        {"first record", Flipped(RecordAt(0) + 100), "not opened"},
        {"third record", Flipped(RecordAt(2) + 7), "not opened"},
        {"final record's tag", Flipped(RecordAt(3)), "not opened"},
        {"final record's authenticator", Flipped(end - 1), "not opened"},
        {"second record dropped",
         [] {
             return Changed([](Bytes &bytes) {
                 bytes.erase(bytes.begin() + RecordAt(1), bytes.begin() + RecordAt(2));
             });
         },
         "not opened"},
        {"final record dropped", CutAt(RecordAt(3)), "truncated"},
        {"first and second swapped",
         [] {
             return Changed([](Bytes &bytes) {
                 std::swap_ranges(bytes.begin() + RecordAt(0), bytes.begin() + RecordAt(1),
                                  bytes.begin() + RecordAt(1));
             });
         },
         "not opened"},
        {"second and third swapped",
         [] {
             return Changed([](Bytes &bytes) {
                 std::swap_ranges(bytes.begin() + RecordAt(1), bytes.begin() + RecordAt(2),
                                  bytes.begin() + RecordAt(2));
             });
         },
         "not opened"},
        {"cut to 23 bytes", CutAt(23), "incompatible"},
        {"cut to 24 bytes", CutAt(24), "damaged head"},
        {"cut to 120 bytes", CutAt(120), "damaged head"},
        // A record is the next 65553 bytes or all that is left, so bytes after the short
        // final record become part of it.
        {"one byte appended", [] { return Changed([](Bytes &bytes) { bytes.push_back(0); }); },
         "not opened"},
        {"final record repeated",
         [] {
             return Changed([](Bytes &bytes) {
                 const Bytes last(bytes.begin() + RecordAt(3), bytes.end());
                 bytes.insert(bytes.end(), last.begin(), last.end());
             });
         },
         "not opened"},
        {"passes 17", WithParameters(17, 8192), "out of bounds"},
        {"memory 8191 KiB", WithParameters(1, 8191), "out of bounds"},
        {"memory 1048577 KiB", WithParameters(1, 1048577), "out of bounds"},
        {"5 passes x 1 GiB", WithParameters(5, 1048576), "out of bounds"},
        {"16 passes x 256 MiB + 1 KiB", WithParameters(16, 262145), "out of bounds"},
        {"tag PUSH", Crafted("tag-push"), "wrong tag"},
        {"tag REKEY", Crafted("tag-rekey"), "wrong tag"},
        {"tag FINAL | 0x04", Crafted("tag-final-and-more"), "wrong tag"},
        {"short MESSAGE record at the end", Crafted("message-short"), "wrong length"},
        {"FINAL record of 65536 bytes", Crafted("final-full"), "wrong length"},
        {"record after FINAL", Crafted("record-after-final"), "not opened"},
    };
    // Cut at every record boundary, and one byte before each.
    for (std::size_t index = 0; index <= 3; ++index) {
        const std::size_t boundary = RecordAt(index);
        const std::string at = std::to_string(boundary);
        rows.push_back(
            {"cut to " + at, CutAt(boundary), index == 0 ? "damaged head" : "truncated"});
        rows.push_back({"cut one byte before " + at, CutAt(boundary - 1),
                        index == 0 ? "damaged head" : "not opened"});
    }
    rows.push_back({"cut one byte before the end", CutAt(end - 1), "not opened"});
    return rows;
}

TEST(Format0200, DamagedContainersAreRefusedForTheirReason) {
    for (const Damage &damage : Damages()) {
        SCOPED_TRACE(damage.name);
        const Bytes container = damage.container();
        for (const Mode mode : {Mode::File, Mode::Stream, Mode::Records}) {
            SCOPED_TRACE(static_cast<int>(mode));
            // 7/3 of a record per chunk makes chunk edges fall inside records, at different
            // offsets each time.
            EXPECT_EQ(Open(container, Password, mode, 7 * RecordLength / 3).verdict,
                      damage.verdict);
        }
    }
}

// The same damaged containers as files, for the twin's --test through the real program
// (tests/convert_test.sh): NACHTWACHE_DAMAGE_FOLDER names the folder, which gets one
// container per row and rows.tsv (file, row, verdict). Without it there is nothing to do.
TEST(Format0200, DamagedContainersAsFiles) {
    // Without the variable, the skip leaves the folder step out of the run.
    const char *folder = std::getenv("NACHTWACHE_DAMAGE_FOLDER");
    if (folder == nullptr) {
        GTEST_SKIP() << "NACHTWACHE_DAMAGE_FOLDER names no folder";
    }
    std::ofstream rows(std::string(folder) + "/rows.tsv");
    int number = 0;
    for (const Damage &damage : Damages()) {
        const std::string file = "damage-" + std::to_string(++number) + ".nachtwache";
        test::WriteBytes(std::string(folder) + "/" + file, damage.container());
        rows << file << '\t' << damage.name << '\t' << damage.verdict << '\n';
    }
    EXPECT_TRUE(rows.good());
}

TEST(Format0200, WrongPasswordIsWrongEvenWhereRecordsAreDamaged) {
    // The key check comes before any record is read, so a wrong password is reported even though
    // record 1 is damaged.
    const Bytes damagedRecord = Flipped(RecordAt(1) + 5)();
    // Each wrong password differs from the right one in a small way: it is empty, lacks the emoji,
    // has a capital letter, has a trailing newline, or is the other vector's password.
    for (const std::string_view wrong : {"", "пароль", "Пароль🔑", "пароль🔑\n", "Kennwort"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(Open(Vector("three-pieces-plus-five"), wrong, Mode::File).verdict,
                  "wrong password");
        EXPECT_EQ(Open(damagedRecord, wrong, Mode::File).verdict, "wrong password");
    }
}

// Argon2id out of memory must never pass for a wrong password.
TEST(Format0200, DerivationWithoutMemoryIsNoWrongPassword) {
#ifdef NACHTWACHE_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
#endif
    const Bytes container = Seal(Pattern(10), "Kennwort", WrittenParameters);
    const HeadReading reading = ReadHead(container, container.size());
    ASSERT_EQ(reading.check, HeadCheck::Valid);
    // Runs in a child so the address-space limit cannot touch the test process. Codes 10–13 name
    // the step that failed.
    const int status = test::RunInChild([&] {
        // Room for what the process has now and 64 MiB more: not for Argon2id's 256 MiB.
        std::ifstream statm("/proc/self/statm");
        std::size_t pages = 0;
        statm >> pages;
        // The first field of statm is the process size in pages, taken here as 4096 bytes each.
        // For example, 50000 pages allow about 195 MiB plus 64 MiB.
        const rlim_t limit = pages * 4096 + (64 << 20);
        const rlimit cap{limit, limit};
        if (setrlimit(RLIMIT_AS, &cap) != 0) {
            return 10;
        }
        // Both the right and a wrong password must give DerivationFailed, which shows the outcome
        // did not depend on the check value.
        if (DeriveKey(*reading.head, Secret("Kennwort")).check != KeyCheck::DerivationFailed) {
            return 11;
        }
        if (DeriveKey(*reading.head, Secret("falsch")).check != KeyCheck::DerivationFailed) {
            return 12;
        }
        if (StartEncrypting(Secret("Kennwort")).check != KeyCheck::DerivationFailed) {
            return 13;
        }
        return 0;
    });
    EXPECT_EQ(status, 0);
}

// --- The head alone ---------------------------------------------------------------------------

struct HeadCase {
    const char *name;
    std::size_t given;
    std::optional<std::uint64_t> total;
    HeadCheck expected;
};

TEST(Format0200, HeadIsJudgedFromWhatIsKnown) {
    const Bytes good = Vector("empty");
    // When the total is known and under 24 bytes, the head is Incompatible. From 24 up to 120
    // bytes in all, it is Damaged. While more may come, it NeedsMore. Once the total reaches 121,
    // the first 104 bytes suffice.
    const HeadCase cases[] = {
        {"nothing at all", 0, 0, HeadCheck::Incompatible},
        {"10 bytes, more to come", 10, std::nullopt, HeadCheck::NeedsMore},
        {"10 bytes in all", 10, 10, HeadCheck::Incompatible},
        {"23 bytes in all", 23, 23, HeadCheck::Incompatible},
        {"24 bytes, more to come", 24, std::nullopt, HeadCheck::NeedsMore},
        {"24 bytes in all", 24, 24, HeadCheck::Damaged},
        {"24 bytes of a long file", 24, 5000, HeadCheck::NeedsMore},
        {"120 bytes, more to come", 120, std::nullopt, HeadCheck::NeedsMore},
        {"120 bytes in all", 120, 120, HeadCheck::Damaged},
        {"121 bytes, more to come", 121, std::nullopt, HeadCheck::Valid},
        {"the head of 121 bytes", 104, 121, HeadCheck::Valid},
    };
    for (const HeadCase &headCase : cases) {
        SCOPED_TRACE(headCase.name);
        const HeadReading reading = ReadHead(std::span(good).first(headCase.given), headCase.total);
        EXPECT_EQ(reading.check, headCase.expected);
        EXPECT_EQ(reading.head.has_value(), headCase.expected == HeadCheck::Valid);
    }
    // The reading must report the vector's Small parameters and keep its first HeadLength bytes
    // verbatim.
    const HeadReading valid = ReadHead(good, good.size());
    ASSERT_TRUE(valid.head);
    EXPECT_EQ(valid.parameters, Small);
    EXPECT_TRUE(std::equal(good.begin(), good.begin() + HeadLength, valid.head->bytes().begin()));
}

TEST(Format0200, TheOriginalsContainersAreIncompatible) {
    const Bytes original = TestData("Brief-sha1.txt.nachtwache");
    EXPECT_EQ(ReadHead(original, original.size()).check, HeadCheck::Incompatible);
    // Even the first 24 bytes alone are enough to refuse the older container, while more is still
    // to come.
    EXPECT_EQ(ReadHead(std::span(original).first(24), std::nullopt).check, HeadCheck::Incompatible);
}

TEST(Format0200, ParameterBounds) {
    const struct {
        Parameters parameters;
        bool within;
    } cases[] = {
        {{1, 8192}, true},     {{3, 262144}, true},   {{16, 262144}, true},
        {{4, 1048576}, true},  {{1, 1048576}, true},  {{0, 8192}, false},
        {{17, 8192}, false},   {{1, 8191}, false},    {{1, 1048577}, false},
        {{16, 262145}, false}, {{5, 1048576}, false}, {{0xFFFFFFFF, 0xFFFFFFFF}, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(::testing::Message()
                     << row.parameters.passes << " x " << row.parameters.memoryKiB);
        EXPECT_EQ(WithinBounds(row.parameters), row.within);
    }
    // Nothing a reader would refuse is ever written.
    EXPECT_EQ(StartEncrypting(Secret("Kennwort"), {17, 8192}).check, KeyCheck::DerivationFailed);
}

TEST(Format0200, EveryPlainLengthHasOneContainerLength) {
    // 5 << 32 makes the length arithmetic exceed 32 bits.
    for (const std::uint64_t length :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{PieceLength - 1},
          std::uint64_t{PieceLength}, std::uint64_t{PieceLength + 1}, std::uint64_t{5} << 32,
          (std::uint64_t{5} << 32) + 3}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(PlainLength(ContainerLength(length)), length);
    }
    // 121 is the 104-byte head plus an empty final record of 17 bytes. Each of the four records of
    // 3 pieces plus 5 adds 17 bytes.
    EXPECT_EQ(ContainerLength(0), 121u);
    EXPECT_EQ(ContainerLength(3 * PieceLength + 5), 104u + 3 * PieceLength + 5 + 17 * 4);
    for (const std::uint64_t impossible :
         {std::uint64_t{0}, std::uint64_t{120}, std::uint64_t{RecordAt(1)},
          std::uint64_t{RecordAt(2) + 16}}) {
        SCOPED_TRACE(impossible);
        EXPECT_EQ(PlainLength(impossible), std::nullopt);
    }
}

// The run learns of the final record from the call that opens it; later bytes are refused.
TEST(Format0200, FinalIsAnsweredOnlyByTheCallThatOpensIt) {
    const Bytes container = Vector("piece-plus-one");
    const HeadReading reading = ReadHead(container, container.size());
    ASSERT_TRUE(reading.head);
    KeyDerivation derivation = DeriveKey(*reading.head, Secret(Password));
    ASSERT_TRUE(derivation.key);
    std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, *reading.head);
    ASSERT_TRUE(decryptor);
    const auto records = std::span(container).subspan(HeadLength);
    Bytes plain(records.size());
    // One record plus 5 bytes: the record opens to a whole piece, and the 5 bytes stay unconsumed.
    RecordProgress progress = decryptor->openRecords(records.first(RecordLength + 5), false, plain);
    EXPECT_EQ(progress.check, RecordCheck::More);
    EXPECT_EQ(progress.consumed, RecordLength);
    EXPECT_EQ(progress.produced, PieceLength);
    EXPECT_FALSE(decryptor->finished());
    // Whether 18 bytes are the whole last record shows only when the input ends.
    progress = decryptor->openRecords(records.subspan(RecordLength), false, plain);
    EXPECT_EQ(progress.check, RecordCheck::More);
    EXPECT_EQ(progress.consumed, 0u);
    // Without the end of input seen, finish() finds no final record.
    EXPECT_EQ(decryptor->finish(), RecordCheck::Truncated);
    // With ended set, the same 18 bytes open as the final record and give its one byte of plain
    // text.
    progress = decryptor->openRecords(records.subspan(RecordLength), true, plain);
    EXPECT_EQ(progress.check, RecordCheck::Final);
    EXPECT_EQ(progress.produced, 1u);
    EXPECT_TRUE(decryptor->finished());
    // After Final, an empty ended call still answers Final, but any further byte gives
    // BytesAfterFinal, and finish() then reports that too.
    EXPECT_EQ(decryptor->openRecords({}, true, plain).check, RecordCheck::Final);
    EXPECT_EQ(decryptor->finish(), RecordCheck::Final);
    const std::uint8_t extra = 0;
    EXPECT_EQ(decryptor->openRecords(std::span(&extra, 1), true, plain).check,
              RecordCheck::BytesAfterFinal);
    EXPECT_EQ(decryptor->finish(), RecordCheck::BytesAfterFinal);
}

}  // namespace
}  // namespace nachtwache::format0200
