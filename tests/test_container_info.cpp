// What --info reads from a file without its password: the committed containers of both
// formats, and files that are cut, changed or none at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "run/ContainerInfo.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::TempFolder;
using test::TestData;

constexpr std::uint64_t BriefLength = 55;  // tests/data/Brief.txt
// The parameters committed 0200 containers are expected to carry. The first field is the pass
// count and the second is memory in KiB, matching WithParameters(one, 0, 8192), which is expected
// back as {0, 8192}.
constexpr format0200::Parameters Small{1, 8192};

// What one row expects the description to report. Each helper below fills only the fields its case
// defines and leaves the rest at their defaults.
struct Expected {
    DescribedFormat format = DescribedFormat::None;
    NoContainer reason = NoContainer::None;
    Algorithm algorithm{};
    format0200::Parameters parameters{};
    // Left empty wherever no length can be told: refused 0200 files, non-containers, and streams
    // longer than the look-ahead.
    std::optional<std::uint64_t> plainLength;
};

// Parameters stay default here because ExpectDescribed compares them only for 0200.
Expected Original(Algorithm algorithm, std::uint64_t plainLength) {
    return {DescribedFormat::Original0100, NoContainer::None, algorithm, {}, plainLength};
}
// Algorithm stays default because ExpectDescribed compares it only for 0100.
Expected Strong(std::uint64_t plainLength, format0200::Parameters parameters = Small) {
    return {DescribedFormat::Strong0200, NoContainer::None, {}, parameters, plainLength};
}
// A 0200 head that is recognised but refused. The parameters are still compared, so a refusal must
// report the values it read, as in the 2 GiB row.
Expected Refused0200(NoContainer reason, format0200::Parameters parameters = Small) {
    return {DescribedFormat::Strong0200, reason, {}, parameters, std::nullopt};
}
// Neither format is recognised, so neither algorithm nor parameters are compared.
Expected NoneBecause(NoContainer reason) {
    return {DescribedFormat::None, reason, {}, {}, std::nullopt};
}

// Format, reason and length are compared on every row. Algorithm and parameters are compared only
// for their own format, so the default-valued fields of the other format never decide anything.
void ExpectDescribed(const ContainerInfo &info, const Expected &expected) {
    EXPECT_EQ(info.format, expected.format);
    EXPECT_EQ(info.reason, expected.reason);
    // isContainer() must hold exactly when no reason is given, so a refused 0200 counts as no
    // container even though its format is known.
    EXPECT_EQ(info.isContainer(), expected.reason == NoContainer::None);
    EXPECT_EQ(info.plainLength, expected.plainLength);
    if (expected.format == DescribedFormat::Original0100) {
        EXPECT_EQ(info.algorithm, expected.algorithm);
    }
    if (expected.format == DescribedFormat::Strong0200) {
        EXPECT_EQ(info.parameters, expected.parameters);
    }
}

// "one" loads tests/data/0200/one.nachtwache.
Bytes Strong0200(const std::string &name) {
    return TestData("0200/" + name + ".nachtwache");
}

// The caller must keep offset plus with.size() within bytes. Changed(md5, 16, "0300") rewrites
// bytes 16 to 19 and leaves all the others as they were.
Bytes Changed(Bytes bytes, std::size_t offset, std::string_view with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
}

// Keeps the first length bytes, so Cut(one, 20) leaves only the magic and the version.
Bytes Cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// Little-endian passes at 24 and memory in KiB at 28.
Bytes WithParameters(Bytes bytes, std::uint32_t passes, std::uint32_t memoryKiB) {
    // Lowest byte first. A memory of 8192 KiB (0x2000) becomes 00 20 00 00 at offsets 28 to 31.
    for (int index = 0; index < 4; ++index) {
        bytes[24 + index] = static_cast<std::uint8_t>(passes >> (8 * index));
        bytes[28 + index] = static_cast<std::uint8_t>(memoryKiB >> (8 * index));
    }
    return bytes;
}

struct Row {
    std::string name;
    Bytes bytes;
    Expected expected;
};

// Builds the committed 0100 containers, 0200 containers whose lengths sit around the 65536-byte
// piece, and damaged or foreign variants made by cutting or overwriting those same bytes.
std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const test::OriginalContainer &original : test::OriginalContainers) {
        rows.push_back(
            {original.file, TestData(original.file), Original(original.algorithm, BriefLength)});
    }
    const Bytes md5 = TestData("Brief-md5.txt.nachtwache");
    // A 0100 head with nothing after it still counts as a container, one that holds no plain text.
    rows.push_back({"0100 header alone", Cut(md5, 24), Original(Algorithm::Md5, 0)});
    // The lengths are one short of a 65536-byte piece, exactly one, one over, and three pieces
    // plus five, so each edge of the piece size is described.
    const std::pair<const char *, std::uint64_t> strong[] = {
        {"empty", 0},
        {"one", 1},
        {"piece-less-one", 65535},
        {"piece", 65536},
        {"piece-plus-one", 65537},
        {"three-pieces-plus-five", 3 * 65536 + 5},
        // Damaged inside, which only the password's key can tell.
        {"crafted-tag-push", 65539},
        {"crafted-record-after-final", 27},
    };
    for (const auto &[name, length] : strong) {
        rows.push_back({name, Strong0200(name), Strong(length)});
    }
    // Expects format0200::WrittenParameters instead of Small, so the parameters must come from the
    // file itself.
    rows.push_back({"written-parameters", Strong0200("written-parameters"),
                    Strong(1000, format0200::WrittenParameters)});
    const Bytes one = Strong0200("one");
    // Cut this short, the damaged description carries default parameters rather than Small.
    rows.push_back({"0200 cut below its head and a record", Cut(one, 120),
                    Refused0200(NoContainer::Damaged, {})});
    // Damaged, yet Small is still read from the head: the length alone rules it out.
    rows.push_back({"0200 of a length no plain text gives", Strong0200("crafted-final-full"),
                    Refused0200(NoContainer::Damaged)});
    // 2 * 1024 * 1024 KiB is 2 GiB. It is refused, and the description keeps the values as
    // written.
    rows.push_back({"0200 asking 2 GiB", WithParameters(one, 1, 2 * 1024 * 1024),
                    Refused0200(NoContainer::ParametersRefused, {1, 2 * 1024 * 1024})});
    rows.push_back({"0200 without a pass", WithParameters(one, 0, 8192),
                    Refused0200(NoContainer::ParametersRefused, {0, 8192})});
    // Overwriting the method field at 20 with a value no format knows turns a 0200 file into no
    // container at all.
    rows.push_back({"0200 of another method", Changed(one, 20, "0002"),
                    NoneBecause(NoContainer::UnknownKind)});
    rows.push_back(
        {"a later version", Changed(md5, 16, "0300"), NoneBecause(NoContainer::UnknownKind)});
    rows.push_back(
        {"an unknown hash", Changed(md5, 20, "0009"), NoneBecause(NoContainer::UnknownKind)});
    // Zero bytes and the 20 bytes of magic plus version are both too short, which sets the least
    // length above 20.
    rows.push_back({"an empty file", {}, NoneBecause(NoContainer::TooShort)});
    rows.push_back(
        {"magic and version without method", Cut(one, 20), NoneBecause(NoContainer::TooShort)});
    rows.push_back({"a plain text", TestData("Brief.txt"), NoneBecause(NoContainer::NoMagic)});
    // Overwrites the magic's 16 bytes with the same letters in another case, so the magic
    // comparison must respect case.
    rows.push_back({"the magic in another case", Changed(md5, 0, "nachtwache_by_qx"),
                    NoneBecause(NoContainer::NoMagic)});
    return rows;
}

// A refused content is still a successful Outcome whose reason says why. Each row reuses one path
// and unlinks it, so every row starts from an empty folder.
TEST(ContainerInfo, DescribesEveryFileOfTheTable) {
    TempFolder folder;
    for (const Row &row : Rows()) {
        SCOPED_TRACE(row.name);
        const std::string path = folder / "file";
        test::WriteBytes(path, row.bytes);
        const Outcome<ContainerInfo> described = DescribeFile(path);
        ASSERT_TRUE(described.ok());
        ExpectDescribed(described.value(), row.expected);
        ::unlink(path.c_str());
    }
}

// Through a pipe: a stream that ends within the look-ahead tells its length, a longer one
// only its kind. The rest of a long one meets a closed pipe, as the program's writer would.
Outcome<ContainerInfo> DescribedThroughPipe(const Bytes &bytes) {
    // With SIGPIPE ignored, the writer's write to a pipe the reader has closed fails instead of
    // ending the test process. The handler is put back at 169.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe(ends), 0);
    // The writer runs on its own thread because a stream larger than the pipe's buffer would block
    // a single-threaded write before the read begins. It stops on the first failed write.
    std::thread writer([&bytes, in = ends[1]] {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t count = ::write(in, bytes.data() + written, bytes.size() - written);
            if (count <= 0) {
                break;
            }
            written += static_cast<std::size_t>(count);
        }
        ::close(in);
    });
    // The read end is closed right after describing, so the rest of a long stream meets a closed
    // pipe and the writer's loop ends.
    Outcome<ContainerInfo> described = DescribeDescriptor(ends[0], "-");
    ::close(ends[0]);
    // Joined before SIGPIPE is restored, so every write the writer makes still happens while the
    // signal is ignored.
    writer.join();
    std::signal(SIGPIPE, previous);
    return described;
}

TEST(ContainerInfo, DescribesAStream) {
    const struct {
        const char *name;
        Bytes bytes;
        Expected expected;
    } rows[] = {
        {"short 0200", Strong0200("one"), Strong(1)},
        {"0100", TestData("Brief-sha1.txt.nachtwache"), Original(Algorithm::Sha1, BriefLength)},
        {"long 0200", Strong0200("three-pieces-plus-five"), Strong(0)},
        {"cut 0200", Cut(Strong0200("one"), 110), Refused0200(NoContainer::Damaged, {})},
        {"plain", TestData("Brief.txt"), NoneBecause(NoContainer::NoMagic)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Expected expected = row.expected;
        // Streams longer than 65536 bytes are expected to report only their kind, so the length
        // given in the row (0 for "long 0200") is never compared.
        if (row.bytes.size() > 65536) {
            expected.plainLength = std::nullopt;
        }
        const Outcome<ContainerInfo> described = DescribedThroughPipe(row.bytes);
        ASSERT_TRUE(described.ok());
        ExpectDescribed(described.value(), expected);
    }
}

TEST(ContainerInfo, RefusesWhatIsNoFile) {
    TempFolder folder;
    const std::string fifo = folder / "fifo";
    // The FIFO exists but is no regular file, so it must be refused by type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        Reason reason;
    } rows[] = {
        {folder / "fehlt.nachtwache", Reason::NoSuchFile},
        {folder / "fehlt/unter.nachtwache", Reason::NoSuchFile},
        {folder.path(), Reason::IsFolder},
        {fifo, Reason::NotRegularFile},
    };
    // Every path is refused as a failed Outcome, and the refusal names the path exactly as it was
    // given.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        const Outcome<ContainerInfo> described = DescribeFile(row.path);
        ASSERT_FALSE(described.ok());
        EXPECT_EQ(described.refusal().reason, row.reason);
        EXPECT_EQ(described.refusal().name, row.path);
    }
    // The refusal also carries the file's type bits, here those of a FIFO.
    EXPECT_EQ(DescribeFile(fifo).refusal().fileType, unsigned{S_IFIFO});
}

}  // namespace
}  // namespace nachtwache
