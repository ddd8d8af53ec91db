/*
 * Tests that an InputFile notices when the file beneath it changes while it is being read. Each
 * case writes a 19-byte file and pins its modification time. It opens the file, reads 3 bytes,
 * applies one change and reads to the end, then expects both unchangedSinceOpened and readAsOpened
 * to be false. An untouched file, and a pipe that has no timestamps, must report both as true. A
 * descriptor the caller passes in is watched in the same way.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "io/InputFile.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::BytesOf;
using test::TempFolder;

// Files are stamped with a coarse clock: waiting a little makes sure that a change after
// opening gets a later time than the opening saw.
void LetTheClockTick() {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// The 4-byte buffer forces several reads: "Inhalt" comes back as 4, then 2, then 0, and the
// function returns 6. Every read must report errno 0.
std::uint64_t ReadToEnd(InputFile &input) {
    std::vector<std::uint8_t> buffer(4);
    std::uint64_t total = 0;
    for (;;) {
        const ReadResult result = input.read(buffer);
        EXPECT_EQ(result.errorNumber, 0);
        if (result.count == 0) {
            return total;
        }
        total += result.count;
    }
}

// One way of altering the file in the middle of a read. The name labels failures through
// SCOPED_TRACE.
struct Change {
    const char *name;
    std::function<void(const std::string &path)> apply;
};

// Writes through a descriptor of its own, as another program would.
void OverwriteInPlace(const std::string &path, const char *bytes) {
    // pwrite at offset 0 overwrites the first bytes only: "ANDERS" over the 19-byte file leaves
    // its size at 19.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes, std::strlen(bytes), 0), static_cast<ssize_t>(std::strlen(bytes)));
    ::close(fd);
}

void SetModificationTime(const std::string &path, const timespec &when) {
    // UTIME_OMIT leaves the access time alone. As with any utimensat call, the change time still
    // moves to now.
    const timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// st_mtim carries nanoseconds, so restoring it puts back the exact stamp.
timespec ModificationTime(const std::string &path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mtim;
}

// Every change keeps the file at 19 bytes, so a size check alone sees none of them. Only the times
// or the file's identity can reveal them.
const Change Changes[] = {
    {"same size rewritten in place",
     [](const std::string &path) { OverwriteInPlace(path, "ANDERS"); }},
    {"rewritten in place with the old modification time put back",
     [](const std::string &path) {
         // Content changes and the modification time is restored, so only the change time set by
         // utimensat differs from what the opening saw.
         const timespec before = ModificationTime(path);
         OverwriteInPlace(path, "ANDERS");
         SetModificationTime(path, before);
     }},
    {"touched only",
     [](const std::string &path) {
         // A null times array sets both access and modification time to now; the bytes stay the
         // same.
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0);
     }},
    {"change time only, by a new mode",
     [](const std::string &path) { ASSERT_EQ(::chmod(path.c_str(), 0640), 0); }},
    {"truncated and regrown to the same size",
     [](const std::string &path) {
         // The bytes written back are identical, so only the timestamps show that anything
         // happened.
         ASSERT_EQ(::truncate(path.c_str(), 0), 0);
         test::WriteBytes(path, BytesOf("Inhalt dieser Datei"));
     }},
    // An editor saves by writing a new file and renaming it over the old one; what was read
    // is no longer the file under the name.
    {"replaced under its name",
     [](const std::string &path) {
         test::WriteBytes(path + ".neu", BytesOf("Inhalt dieser Datei"));
         ASSERT_EQ(::rename((path + ".neu").c_str(), path.c_str()), 0);
     }},
};

// A new folder and file for every change keeps one case's leftovers out of the next.
TEST(InputFile, ChangeWhileReadingIsSeen) {
    for (const Change &change : Changes) {
        SCOPED_TRACE(change.name);
        TempFolder folder;
        const std::string path = folder / "Brief.txt";
        test::WriteBytes(path, BytesOf("Inhalt dieser Datei"));
        // The modification time is pinned before opening, so a change made later stands out
        // against this fixed stamp.
        SetModificationTime(path, {1'000'000'000, 123'456'789});
        int errorNumber = 0;
        InputFile input = InputFile::Open(path, errorNumber);
        ASSERT_TRUE(input.isOpen()) << std::strerror(errorNumber);
        std::uint8_t first[3];
        // Reading 3 bytes first places the change in the middle of the read, not before it.
        ASSERT_EQ(input.read(first).count, 3u);
        LetTheClockTick();
        change.apply(path);
        ReadToEnd(input);
        EXPECT_EQ(input.position(), input.size()) << "the size alone shows nothing";
        EXPECT_FALSE(input.unchangedSinceOpened());
        EXPECT_FALSE(input.readAsOpened());
    }
}

TEST(InputFile, UntouchedFileIsReadAsOpened) {
    TempFolder folder;
    test::WriteBytes(folder / "Brief.txt", BytesOf("Inhalt"));
    int errorNumber = 0;
    InputFile input = InputFile::Open(folder / "Brief.txt", errorNumber);
    ASSERT_TRUE(input.isOpen());
    LetTheClockTick();
    // Reading, and what reading does to the access time, is no change.
    EXPECT_EQ(ReadToEnd(input), 6u);
    EXPECT_TRUE(input.unchangedSinceOpened());
    EXPECT_TRUE(input.readAsOpened());
}

// The test closes its own descriptor right after handing it over, and expects reading and watching
// to go on.
TEST(InputFile, DescriptorOfAFileIsWatchedToo) {
    TempFolder folder;
    const std::string path = folder / "Brief.txt";
    test::WriteBytes(path, BytesOf("Inhalt"));
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int errorNumber = 0;
    InputFile input = InputFile::OpenDescriptor(fd, errorNumber);
    ::close(fd);
    ASSERT_TRUE(input.isOpen());
    LetTheClockTick();
    OverwriteInPlace(path, "ANDERS");
    ReadToEnd(input);
    EXPECT_FALSE(input.readAsOpened());
}

// The write end is closed after 6 bytes, so reading stops there instead of waiting for more data.
TEST(InputFile, PipeHasNothingToCompare) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "Inhalt", 6), 6);
    ::close(ends[1]);
    int errorNumber = 0;
    InputFile input = InputFile::OpenDescriptor(ends[0], errorNumber);
    ::close(ends[0]);
    ASSERT_TRUE(input.isOpen());
    EXPECT_EQ(ReadToEnd(input), 6u);
    EXPECT_TRUE(input.unchangedSinceOpened());
    EXPECT_TRUE(input.readAsOpened());
}

}  // namespace
}  // namespace nachtwache
