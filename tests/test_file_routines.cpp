/*
 * Tests the file routines against a real temporary folder: which paths count as existing files,
 * whole-file reads that report failures through an errno out parameter, numbered names, bracket
 * pairs, and writes that never overwrite a taken name. Each fixture test gets its own TempFolder,
 * so no entry made by one test is seen by another. The permission tests hand the folder to an
 * unprivileged owner and run the routine inside test::RunInChild. The child's exit status carries
 * the result: zero means the check held.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "routines/FileRoutines.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

class FileRoutinesTest : public testing::Test {
protected:
    // Fresh for each test, so the checks that folder.snapshot() is empty depend on nothing being
    // left behind by the routine under test.
    TempFolder folder;
};

// FileExists accepts regular files and links that resolve to one. It rejects directories, dangling
// links, FIFOs, device files, the empty path and wildcard patterns.
TEST_F(FileRoutinesTest, OnlyRegularFilesExist) {
    WriteBytes(folder / "Brief.txt", BytesOf("x"));
    WriteBytes(folder / ".profil", BytesOf("x"));
    WriteBytes(folder / "nurlesen.txt", BytesOf("x"));
    ::chmod((folder / "nurlesen.txt").c_str(), 0444);
    fs::create_directory(folder / "Ordner");
    fs::create_symlink(folder / "Brief.txt", folder / "Verweis");
    fs::create_symlink(folder / "fehlt", folder / "Toter Verweis");
    // This is an ASSERT because a failed mkfifo would leave no entry, and the later FALSE check
    // would then pass for the wrong reason.
    ASSERT_EQ(::mkfifo((folder / "Rohr").c_str(), 0600), 0);

    EXPECT_TRUE(FileExists(folder / "Brief.txt"));
    EXPECT_TRUE(FileExists(folder / ".profil"));
    EXPECT_TRUE(FileExists(folder / "nurlesen.txt"));
    EXPECT_TRUE(FileExists(folder / "Verweis"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists(folder / "fehlt"));
    EXPECT_FALSE(FileExists(folder / "Ordner"));
    EXPECT_FALSE(FileExists(folder / "Toter Verweis"));
    EXPECT_FALSE(FileExists(folder / "Rohr"));
    // A character device, so a path that stat reports as present but not regular is still refused.
    EXPECT_FALSE(FileExists("/dev/null"));
    EXPECT_FALSE(FileExists(folder / "*.txt")) << "names are literal";
}

TEST_F(FileRoutinesTest, ReadsEveryByte) {
    // NUL, 0xFF, CR LF and 0x80 would expose any text-mode translation or any read that stops at
    // the first zero byte.
    const Bytes content{0, 'a', 0xFF, '\r', '\n', 0x80, 0};
    WriteBytes(folder / "binär", content);
    // The same variable is reused for the second read, so both reads must leave it at zero.
    int errorNumber = 0;
    EXPECT_EQ(ReadWholeFile(folder / "binär", errorNumber), content);
    EXPECT_EQ(errorNumber, 0);

    // An empty file gives an empty result with errorNumber 0. Only the error number tells this
    // apart from a failed read, which also returns empty.
    WriteBytes(folder / "leer", {});
    EXPECT_TRUE(ReadWholeFile(folder / "leer", errorNumber).empty());
    EXPECT_EQ(errorNumber, 0);
}

TEST_F(FileRoutinesTest, ReadsFilesLargerThanOneChunk) {
    // 3 << 20 is 3,145,728 bytes, plus 17 gives 3,145,745. Because the size is odd, it is not a
    // multiple of any power-of-two buffer size, so the final read is always partial.
    Bytes content((3u << 20) + 17);
    for (std::size_t index = 0; index < content.size(); ++index) {
        // 251 is prime, so the pattern does not repeat at power-of-two offsets, and a chunk that
        // is dropped, repeated or misplaced changes the compared bytes.
        content[index] = static_cast<std::uint8_t>(index % 251);
    }
    WriteBytes(folder / "gross", content);
    int errorNumber = 0;
    EXPECT_EQ(ReadWholeFile(folder / "gross", errorNumber), content);
    EXPECT_EQ(errorNumber, 0);
}

TEST_F(FileRoutinesTest, ReadFailuresReportTheSystemError) {
    fs::create_directory(folder / "Ordner");
    ASSERT_EQ(::mkfifo((folder / "Rohr").c_str(), 0600), 0);
    // Each entry kind maps to its expected errno. Opening a FIFO for reading would wait for a
    // writer, so the test hangs unless the routine refuses it with EINVAL.
    const std::pair<const char *, int> rows[] = {
        {"fehlt", ENOENT}, {"Ordner", EISDIR}, {"Rohr", EINVAL}};
    for (const auto &[name, expected] : rows) {
        int errorNumber = 0;
        // The << name part labels a failing row in the test output.
        EXPECT_TRUE(ReadWholeFile(folder / name, errorNumber).empty()) << name;
        EXPECT_EQ(errorNumber, expected) << name;
    }
}

TEST_F(FileRoutinesTest, UnreadableFileReportsPermissionDenied) {
    WriteBytes(folder / "geheim.txt", BytesOf("x"));
    ::chmod((folder / "geheim.txt").c_str(), 0);
    test::GiveToUnprivileged(folder.path());
    const int status = test::RunInChild(
        [&] {
            int errorNumber = 0;
            const Bytes data = ReadWholeFile(folder / "geheim.txt", errorNumber);
            return data.empty() && errorNumber == EACCES ? 0 : 1;
        },
        true);
    EXPECT_EQ(status, 0);
}

// One row: the input path, the counter and the name expected back.
struct NumberingCase {
    const char *name;
    std::int32_t counter;
    const char *expected;
};

class NumberedNameTest : public testing::TestWithParam<NumberingCase> {};

TEST_P(NumberedNameTest, NumbersBeforeTheLastExtensionOfTheLastComponent) {
    EXPECT_EQ(NumberedName(GetParam().name, GetParam().counter), GetParam().expected);
}

// The counter goes before the last dot of the last component only. Dots in folder names are
// ignored, and a leading dot counts as the extension's start, so ".profil" becomes "(1).profil". A
// trailing dot stays after the counter, a name without a dot gets it at the end, and counters of
// several digits are written whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberedNameTest,
    testing::Values(NumberingCase{"/Daten/Brief.doc", 1, "/Daten/Brief(1).doc"},
                    NumberingCase{"/Daten/Brief.doc", 2, "/Daten/Brief(2).doc"},
                    NumberingCase{"/Daten/Brief.doc.nachtwache", 1,
                                  "/Daten/Brief.doc(1).nachtwache"},
                    NumberingCase{"/Daten.alt/README", 1, "/Daten.alt/README(1)"},
                    NumberingCase{"/Daten/.profil", 1, "/Daten/(1).profil"},
                    NumberingCase{"Brief.", 3, "Brief(3)."},
                    NumberingCase{"README", 12, "README(12)"}));

// The four opening brackets get their matching closer. Any other opener is repeated on both sides
// unchanged, and so is a multi-character one such as "((".
TEST(EncloseInPair, ClosesWithTheMatchingBracket) {
    EXPECT_EQ(EncloseInPair("7", "("), "(7)");
    EXPECT_EQ(EncloseInPair("7", "["), "[7]");
    EXPECT_EQ(EncloseInPair("7", "{"), "{7}");
    EXPECT_EQ(EncloseInPair("7", "<"), "<7>");
    EXPECT_EQ(EncloseInPair("7", "*"), "*7*");
    EXPECT_EQ(EncloseInPair("7", "(("), "((7((");
}

// A free name is used as given, with no counter added.
TEST_F(FileRoutinesTest, FreeNameIsUsedUnchanged) {
    const WriteOutcome outcome =
        WriteFileNumbered(folder / "Brief.doc", BytesOf("neu"), Numbering::NeverOverwrite);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.name, folder / "Brief.doc");
    EXPECT_EQ(ReadBytes(folder / "Brief.doc"), BytesOf("neu"));
}

// With Brief.doc and Brief(1).doc taken, the search stops at the first free counter, 2. Both
// existing files keep their content.
TEST_F(FileRoutinesTest, TakenNamesAreNumberedAndLeftAlone) {
    WriteBytes(folder / "Brief.doc", BytesOf("alt"));
    WriteBytes(folder / "Brief(1).doc", BytesOf("alt 1"));
    const WriteOutcome outcome =
        WriteFileNumbered(folder / "Brief.doc", BytesOf("neu"), Numbering::NeverOverwrite);
    EXPECT_EQ(outcome.name, folder / "Brief(2).doc");
    EXPECT_EQ(ReadBytes(folder / "Brief.doc"), BytesOf("alt"));
    EXPECT_EQ(ReadBytes(folder / "Brief(1).doc"), BytesOf("alt 1"));
    EXPECT_EQ(ReadBytes(folder / "Brief(2).doc"), BytesOf("neu"));
}

// Whatever holds the name, nothing is followed, replaced or written through.
TEST_F(FileRoutinesTest, AnyEntryTakesTheName) {
    WriteBytes(folder / "Ziel", BytesOf("fremd"));
    // A directory, a link to an existing file, a dangling link and a FIFO: FileExists rejects
    // every one of these, so "taken" here means any directory entry at all.
    const std::function<void(const std::string &)> occupants[] = {
        [](const std::string &name) { fs::create_directory(name); },
        [&](const std::string &name) { fs::create_symlink(folder / "Ziel", name); },
        [&](const std::string &name) { fs::create_symlink(folder / "nirgends", name); },
        [](const std::string &name) { ::mkfifo(name.c_str(), 0600); },
    };
    int row = 0;
    for (const auto &occupy : occupants) {
        // Each occupant gets its own name (Name0.txt, Name1.txt, ...) so that the rows cannot
        // collide.
        const std::string name = folder / ("Name" + std::to_string(row++) + ".txt");
        occupy(name);
        // The folder is recorded after the occupant is made. Removing just the new file's name
        // from the later snapshot must give this state back, which shows the occupant and Ziel
        // were untouched.
        const auto before = folder.snapshot();
        const WriteOutcome outcome =
            WriteFileNumbered(name, BytesOf("neu"), Numbering::NeverOverwrite);
        EXPECT_EQ(outcome.name, NumberedName(name, 1)) << name;
        auto after = folder.snapshot();
        // erase returns 1 only if exactly the numbered file appeared under that name.
        EXPECT_EQ(after.erase(fs::path(outcome.name).filename().string()), 1u);
        EXPECT_EQ(after, before) << name;
    }
    // The dangling link's target was never created, so nothing was written through the link.
    EXPECT_FALSE(fs::exists(folder / "nirgends"));
}

// The original replaced a file for any flag but 1; nothing here ever does.
TEST_F(FileRoutinesTest, AnyNumberingFlagLeavesATakenNameAlone) {
    // The old content is longer than the new one, so an in-place write would leave a visible mixed
    // result.
    WriteBytes(folder / "Brief.doc", BytesOf("ein viel längerer alter Inhalt"));
    const WriteOutcome outcome =
        WriteFileNumbered(folder / "Brief.doc", BytesOf("neu"), static_cast<Numbering>(0));
    EXPECT_EQ(outcome.name, folder / "Brief(1).doc");
    EXPECT_EQ(ReadBytes(folder / "Brief.doc"), BytesOf("ein viel längerer alter Inhalt"));
    EXPECT_EQ(ReadBytes(folder / "Brief(1).doc"), BytesOf("neu"));
}

TEST_F(FileRoutinesTest, FailedCreationLeavesNothing) {
    // With the parent folder missing, the first create fails with ENOENT. The outcome keeps the
    // unnumbered name, and nothing is left in the folder.
    const WriteOutcome outcome =
        WriteFileNumbered(folder / "fehlt/Brief.doc", BytesOf("neu"), Numbering::NeverOverwrite);
    EXPECT_EQ(outcome.errorNumber, ENOENT);
    EXPECT_EQ(outcome.name, folder / "fehlt/Brief.doc");
    EXPECT_TRUE(folder.snapshot().empty());
}

TEST_F(FileRoutinesTest, WriteErrorMidwayRemovesThePartialFile) {
    const int status = test::RunInChild([&] {
        // SIGXFSZ would kill the child when the limit is crossed. Ignoring it makes write fail
        // with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 4096-byte file size limit is below the 100,000 bytes written, so the failure comes
        // after some data is already on disk.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const WriteOutcome outcome =
            WriteFileNumbered(folder / "gross", Bytes(100000, 'x'), Numbering::NeverOverwrite);
        return outcome.errorNumber == EFBIG ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    // This is checked in the parent after the child exits: the partial file was removed on
    // failure.
    EXPECT_TRUE(folder.snapshot().empty());
}

TEST_F(FileRoutinesTest, UnwritableFolderReportsPermissionDenied) {
    ::chmod(folder.path().c_str(), 0555);
    test::GiveToUnprivileged(folder.path());
    const int status = test::RunInChild(
        [&] {
            const WriteOutcome outcome =
                WriteFileNumbered(folder / "Brief.doc", BytesOf("neu"), Numbering::NeverOverwrite);
            return outcome.errorNumber == EACCES ? 0 : 1;
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(folder.snapshot().empty());
}

// An existing path comes back unchanged. For a missing file, only the folder with a trailing slash
// comes back.
TEST_F(FileRoutinesTest, LongFileNameKeepsLinuxNames) {
    WriteBytes(folder / "Langer Dateiname.txt", BytesOf("x"));
    EXPECT_EQ(LongFileName(folder / "Langer Dateiname.txt"), folder / "Langer Dateiname.txt");
    EXPECT_EQ(LongFileName(folder / "fehlt.txt"), folder.path() + "/");
}

}  // namespace
}  // namespace nachtwache
