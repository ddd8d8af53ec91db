/*
 * Tests OutputFile, which writes into a hidden temporary beside the target and makes it visible
 * under the target's name only when it is published. Each test creates a file with CreateFor and
 * writes to it, may limit its permissions or reserve room, then publishes with a callback that
 * offers other names while the target is taken. A file dropped without publishing must leave
 * nothing behind. The shared tests run for both temporary kinds. Further tests fork children,
 * enter PID or mount namespaces, hide /proc or mount small tmpfs instances to check the sweep of
 * left-over temporaries, the fallback to named temporaries and reservation.
 */
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "io/OutputFile.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::BytesOf;
using test::ReadBytes;
using test::TempFolder;

// Publish callback offering no alternative, for targets that are free.
std::optional<std::string> NoOtherName(std::int32_t) {
    return std::nullopt;
}

class OutputFileTest : public testing::TestWithParam<TemporaryKind> {
protected:
    // On failure the errno text is reported but the closed OutputFile is still returned, so the
    // test goes on and fails at its own checks.
    OutputFile create(const std::string &name) {
        int errorNumber = 0;
        OutputFile output = OutputFile::CreateFor(folder / name, errorNumber, GetParam());
        EXPECT_TRUE(output.isOpen()) << std::strerror(errorNumber);
        return output;
    }
    TempFolder folder;
};

// Before publishing, the folder may hold only entries starting with TemporaryPrefix; after it, it
// holds exactly the target with its content, and no temporary remains.
TEST_P(OutputFileTest, NothingAppearsUntilPublished) {
    OutputFile output = create("Brief.txt");
    EXPECT_EQ(output.write(BytesOf("Inhalt")), 0);
    for (const auto &[name, kind] : folder.snapshot()) {
        EXPECT_FALSE(name == "Brief.txt") << "visible before it is complete";
        EXPECT_TRUE(name.starts_with(TemporaryPrefix)) << name;
    }
    const WriteOutcome outcome = output.publish(NoOtherName);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(folder.snapshot(),
              (std::map<std::string, std::string>{{"Brief.txt", "file:Inhalt"}}));
}

// The inner block ends the OutputFile's life without publishing, so destruction alone must remove
// its temporary.
TEST_P(OutputFileTest, AbandonedFileLeavesNothing) {
    {
        OutputFile output = create("Brief.txt");
        EXPECT_EQ(output.write(BytesOf("halb")), 0);
    }
    EXPECT_TRUE(folder.snapshot().empty());
}

// The target exists as a file and Brief(1).txt as a dangling symlink. Publishing must count both
// as taken, without writing through the link into "nirgends", and land at Brief(2).txt.
TEST_P(OutputFileTest, TakenNamesAreSkippedInTheGivenOrder) {
    test::WriteBytes(folder / "Brief.txt", BytesOf("alt"));
    fs::create_symlink(folder / "nirgends", folder / "Brief(1).txt");
    OutputFile output = create("Brief.txt");
    ASSERT_EQ(output.write(BytesOf("neu")), 0);
    // Maps the number publish passes into a full path in the folder.
    const auto numbered = [this](std::int32_t taken) -> std::optional<std::string> {
        return folder / ("Brief(" + std::to_string(taken) + ").txt");
    };
    EXPECT_EQ(output.publish(numbered).name, folder / "Brief(2).txt");
    EXPECT_EQ(ReadBytes(folder / "Brief.txt"), BytesOf("alt"));
    EXPECT_FALSE(fs::exists(folder / "nirgends"));
    EXPECT_EQ(ReadBytes(folder / "Brief(2).txt"), BytesOf("neu"));
}

// source is the mode given to limitPermissionsTo; expected holds the published file's low twelve
// mode bits.
struct ModeCase {
    std::optional<std::uint32_t> source;  // none: a file that copies nothing
    mode_t umask;
    mode_t expected;
};

// Never more readable than the source, writable by its owner, within the umask, and never
// executable, setuid, setgid or sticky.
const ModeCase ModeCases[] = {
    {std::nullopt, 022, 0644}, {std::nullopt, 077, 0600}, {std::nullopt, 002, 0664},
    {0444, 022, 0644},         {0444, 077, 0600},         {0444, 0222, 0644},
    {0600, 022, 0600},         {0640, 022, 0640},         {0640, 027, 0640},
    {0666, 002, 0644},         {0755, 022, 0644},         {0700, 022, 0600},
    {04755, 022, 0644},        {07777, 0, 0644},          {0000, 022, 0200},
};

// Worked rows: source 0444 under umask 0222 still gives 0644, since the owner's write bit is
// added. Source 0000 under 022 gives 0200, write only. 0666 under 002 gives 0644, because with a
// source only the owner may write. 04755 gives 0644, with the execute and special bits dropped.
TEST_P(OutputFileTest, ModeFollowsTheSourceAndTheUmask) {
    int row = 0;
    for (const ModeCase &mode : ModeCases) {
        // The umask belongs to the whole process, so it is restored right after publishing and
        // before the ASSERT below can return early.
        const mode_t previous = ::umask(mode.umask);
        OutputFile output = create("Datei" + std::to_string(row++));
        if (mode.source) {
            output.limitPermissionsTo(*mode.source);
        }
        const WriteOutcome outcome = output.publish(NoOtherName);
        ::umask(previous);
        struct stat status {};
        ASSERT_EQ(::stat(outcome.name.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode.expected)
            << std::oct << "source " << mode.source.value_or(0) << ", umask " << mode.umask;
    }
}

// Even with umask 0, which would allow every bit, each entry present while writing must be owner
// read and write only.
TEST_P(OutputFileTest, FileIsPrivateWhileItIsWritten) {
    const mode_t previous = ::umask(0);
    OutputFile output = create("Brief.txt");
    ::umask(previous);
    for (const auto &entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << entry.path();
    }
}

// The name generator gives each parameterized test the readable suffix Unnamed or Named.
INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const testing::TestParamInfo<TemporaryKind> &info) {
                             return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named";
                         });

// Without an explicit kind, CreateFor must choose the unnamed one on the file system holding the
// test's folder.
TEST(OutputFile, UnnamedIsUsedWhereTheFileSystemHasIt) {
    TempFolder folder;
    int errorNumber = 0;
    const OutputFile output = OutputFile::CreateFor(folder / "x", errorNumber);
    EXPECT_EQ(output.kind(), TemporaryKind::Unnamed);
}

// Returns the bare file names of the folder's entries that start with TemporaryPrefix.
std::vector<std::string> TemporariesIn(const TempFolder &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with(TemporaryPrefix)) {
            names.push_back(entry.path().filename());
        }
    }
    return names;
}

OutputFile CreateNamed(const std::string &name) {
    int errorNumber = 0;
    OutputFile output = OutputFile::CreateFor(name, errorNumber, TemporaryKind::Named);
    EXPECT_TRUE(output.isOpen()) << std::strerror(errorNumber);
    return output;
}

// Right after CreateFor the named kind must have made exactly one temporary.
TEST(OutputFile, TemporaryNamesDoNotCarryTheProcess) {
    TempFolder folder;
    OutputFile output = CreateNamed(folder / "neu");
    const std::vector<std::string> names = TemporariesIn(folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find(std::to_string(::getpid())), std::string::npos) << names[0];
    EXPECT_TRUE(names[0].ends_with(".part")) << names[0];
}

// A writer's temporary is locked while it lives; the sweep goes by the lock alone, never by
// a process id (a left-over name with one counts like any other).
TEST(OutputFile, SweepRemovesOnlyTemporariesItCanLock) {
    // Prepares unlocked temporaries with a hex name and with this process's id, a hidden file
    // without the prefix, plus a directory and a symlink carrying the prefix and the symlink's
    // target. Only the two prefixed regular files may vanish.
    TempFolder folder;
    const std::string stale = std::string(TemporaryPrefix) + "0123456789abcdef.part";
    const std::string ownPid =
        std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-42.part";
    test::WriteBytes(folder / stale, BytesOf("alt"));
    test::WriteBytes(folder / ownPid, BytesOf("alt"));
    test::WriteBytes(folder / ".nachtwache-fremd", BytesOf("fremd"));
    ASSERT_EQ(::mkdir((folder / (std::string(TemporaryPrefix) + "ordner.part")).c_str(), 0700), 0);
    fs::create_symlink(folder / "ziel", folder / (std::string(TemporaryPrefix) + "link.part"));
    test::WriteBytes(folder / "ziel", BytesOf("ziel"));

    // Creating a named file runs the sweep. Neither prefixed regular file is locked, so both go,
    // while the directory, the symlink and the file it points to stay.
    OutputFile sibling = CreateNamed(folder / "Geschwister");  // sweeps the stale ones
    EXPECT_FALSE(fs::exists(folder / stale));
    EXPECT_FALSE(fs::exists(folder / ownPid));
    EXPECT_TRUE(fs::exists(folder / ".nachtwache-fremd"));
    EXPECT_TRUE(fs::is_directory(folder / (std::string(TemporaryPrefix) + "ordner.part")));
    EXPECT_TRUE(fs::is_symlink(folder / (std::string(TemporaryPrefix) + "link.part")));
    EXPECT_EQ(ReadBytes(folder / "ziel"), BytesOf("ziel"));

    // A second writer in the same process sweeps too, and must leave the first one's file.
    ASSERT_EQ(sibling.write(BytesOf("erstes")), 0);
    // second's sweep runs while sibling's temporary is open in this same process; it must count as
    // alive, or sibling's publish below would fail.
    OutputFile second = CreateNamed(folder / "Zweites");
    ASSERT_EQ(second.write(BytesOf("zweites")), 0);
    EXPECT_TRUE(sibling.publish(NoOtherName).succeeded());
    EXPECT_TRUE(second.publish(NoOtherName).succeeded());
    EXPECT_EQ(ReadBytes(folder / "Geschwister"), BytesOf("erstes"));
    EXPECT_EQ(ReadBytes(folder / "Zweites"), BytesOf("zweites"));
}

// A child process writes; the parent's sweep must leave its temporary alone until the
// child publishes it.
TEST(OutputFile, SweepKeepsAnotherProcesssLiveTemporary) {
    // Two pipes order the processes: a byte on named tells the parent the child's temporary
    // exists, and closing go lets the child publish after the parent's own CreateFor has swept.
    TempFolder folder;
    int named[2];
    int go[2];
    ASSERT_EQ(::pipe(named), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(named[0]);
        ::close(go[1]);
        int errorNumber = 0;
        OutputFile output =
            OutputFile::CreateFor(folder / "Kind.txt", errorNumber, TemporaryKind::Named);
        if (!output.isOpen() || output.write(BytesOf("vom Kind")) != 0) {
            // _Exit ends the forked child without running gtest's or static destructors; codes 2
            // to 4 tell the parent which step failed.
            std::_Exit(2);
        }
        const char ready = 'x';
        char unused = 0;
        // The child waits for end-of-file on go, which comes when the parent closes its write end;
        // a byte or an error instead ends it with code 3.
        if (::write(named[1], &ready, 1) != 1 || ::read(go[0], &unused, 1) != 0) {
            std::_Exit(3);
        }
        std::_Exit(output.publish(NoOtherName).succeeded() ? 0 : 4);
    }
    ::close(named[1]);
    ::close(go[0]);
    char ready = 0;
    ASSERT_EQ(::read(named[0], &ready, 1), 1);
    // Read before the parent creates its own file, so the only temporary is the child's.
    const std::vector<std::string> childs = TemporariesIn(folder);
    ASSERT_EQ(childs.size(), 1u);

    OutputFile parent = CreateNamed(folder / "Eltern.txt");
    EXPECT_TRUE(fs::exists(folder / childs[0])) << "a live writer's temporary was swept";

    ::close(go[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit 0 means the child published; its content then shows its temporary survived the parent's
    // sweep.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadBytes(folder / "Kind.txt"), BytesOf("vom Kind"));
    ::close(named[0]);
}

// Exit code the namespace helpers return when a namespace or mount is refused; the tests turn it
// into a skip.
constexpr int Unavailable = 77;

// Runs body in a child that has namespaces of its own (and, with a new PID namespace, as the
// first process there); Unavailable when the system does not allow them.
int InNamespaces(int flags, const std::function<int()> &body) {
    // unshare runs in a child, so the test process keeps its own namespaces.
    return test::RunInChild([&] {
        if (::unshare(flags) != 0) {
            return Unavailable;
        }
        // Makes every mount private, recursively, so mounts made inside never reach the parent's
        // mount namespace.
        if ((flags & CLONE_NEWNS) != 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return Unavailable;
        }
        if ((flags & CLONE_NEWPID) == 0) {
            return body();
        }
        // After unshare with CLONE_NEWPID only later children enter the new namespace, so body
        // runs in one more child, the namespace's pid 1.
        return test::RunInChild(body);
    });
}

// A run in another PID namespace sees this process's id as dead or as someone else; the
// lock still tells it the temporary is alive.
TEST(OutputFile, RunInAnotherPidNamespaceKeepsALiveTemporary) {
    TempFolder folder;
    OutputFile live = CreateNamed(folder / "lebt.txt");
    ASSERT_EQ(live.write(BytesOf("lebt")), 0);
    const std::string liveTemporary = TemporariesIn(folder).at(0);
    const std::string stale = std::string(TemporaryPrefix) + "fedcba9876543210.part";
    test::WriteBytes(folder / stale, BytesOf("alt"));

    // Inside, CreateFor for andere.txt sweeps the folder while this process holds live's temporary
    // open, and andere.txt is then published.
    const int status = InNamespaces(CLONE_NEWPID | CLONE_NEWNS, [&] {
        // As `unshare -p -f --mount-proc` does: this namespace's own /proc.
        if (::getpid() != 1 || ::mount("proc", "/proc", "proc", 0, nullptr) != 0) {
            return 10;
        }
        int errorNumber = 0;
        OutputFile other =
            OutputFile::CreateFor(folder / "andere.txt", errorNumber, TemporaryKind::Named);
        return other.isOpen() && other.publish(NoOtherName).succeeded() ? 0 : 11;
    });
    if (status == Unavailable) {
        GTEST_SKIP() << "no PID namespaces here";
    }
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(folder / stale)) << "the sweep did not run";
    EXPECT_TRUE(fs::exists(folder / liveTemporary));
    // After the other namespace's run the first writer can still publish its temporary unchanged.
    EXPECT_TRUE(live.publish(NoOtherName).succeeded());
    EXPECT_EQ(ReadBytes(folder / "lebt.txt"), BytesOf("lebt"));
}

// Without /proc an unnamed file could not be named: the named way is taken, with the same
// modes. Each row leaves a file the parent checks.
TEST(OutputFile, WithoutProcTheNamedWayKeepsTheModes) {
    TempFolder folder;
    struct Row {
        const char *name;
        mode_t umask;
        std::optional<std::uint32_t> source;
        mode_t expected;
    };
    // Each row's expected mode follows the same rules as ModeCases, now for files made the named
    // way.
    const Row rows[] = {{"a", 077, std::nullopt, 0600},
                        {"b", 077, 0444, 0600},
                        {"c", 022, 0444, 0644},
                        {"d", 022, 0640, 0640},
                        {"e", 002, std::nullopt, 0664}};
    const int status = InNamespaces(CLONE_NEWNS, [&] {
        // An empty tmpfs over /proc, private to this mount namespace, hides the process entries;
        // CreateFor must then report the named kind.
        if (::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0) {
            return Unavailable;
        }
        // A failure while creating row n returns 20 + n (21 to 25), and one while writing or
        // publishing returns 40 + n (41 to 45).
        int code = 20;
        for (const Row &row : rows) {
            ++code;
            ::umask(row.umask);
            int errorNumber = 0;
            OutputFile output = OutputFile::CreateFor(folder / row.name, errorNumber);
            if (!output.isOpen() || output.kind() != TemporaryKind::Named) {
                return code;
            }
            if (row.source) {
                output.limitPermissionsTo(*row.source);
            }
            if (output.write(BytesOf(row.name)) != 0 || !output.publish(NoOtherName).succeeded()) {
                return code + 20;
            }
        }
        return 0;
    });
    if (status == Unavailable) {
        GTEST_SKIP() << "no mount namespaces here";
    }
    ASSERT_EQ(status, 0);
    for (const Row &row : rows) {
        struct stat file {};
        ASSERT_EQ(::stat((folder / row.name).c_str(), &file), 0);
        EXPECT_EQ(file.st_mode & 07777, row.expected) << row.name;
        EXPECT_EQ(ReadBytes(folder / row.name), BytesOf(row.name));
    }
    // No row leaves a temporary behind.
    EXPECT_TRUE(TemporariesIn(folder).empty());
}

// On tmpfs reserving would allocate every page at once: only the room is checked, and
// nothing of the file system's is taken until the bytes come.
TEST(OutputFile, OnTmpfsReservingOnlyChecksTheRoom) {
    struct Row {
        const char *mountOptions;
        std::uint64_t reserved;
        int expected;
    };
    // 4 MiB fits an 8 MiB tmpfs; 16 MiB does not and must give ENOSPC; the unlimited mount must
    // accept 1 << 40 bytes, 1 TiB.
    const Row rows[] = {{"size=8m", std::uint64_t{4} << 20, 0},
                        {"size=8m", std::uint64_t{16} << 20, ENOSPC},
                        {"size=0", std::uint64_t{1} << 40, 0}};  // no size: no limit
    TempFolder folder;
    const std::string mountPoint = folder / "klein";
    fs::create_directory(mountPoint);
    const int status = InNamespaces(CLONE_NEWNS, [&] {
        int code = 20;
        for (const Row &row : rows) {
            ++code;
            // Each row mounts a fresh tmpfs and unmounts it at its end, so one row's blocks never
            // affect the next; a refused mount is treated as no tmpfs being allowed.
            if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, row.mountOptions) != 0) {
                return Unavailable;
            }
            // The OutputFile is destroyed when this lambda returns, before umount, so no open file
            // keeps the mount busy.
            const int failed = [&] {
                int errorNumber = 0;
                OutputFile output = OutputFile::CreateFor(mountPoint + "/x", errorNumber);
                struct statvfs before {};
                struct statvfs after {};
                if (!output.isOpen() || ::statvfs(mountPoint.c_str(), &before) != 0 ||
                    output.reserve(row.reserved) != row.expected ||
                    ::statvfs(mountPoint.c_str(), &after) != 0) {
                    return code;
                }
                // The free block count must be equal before and after reserve, whether it succeeds
                // or reports ENOSPC.
                return after.f_bfree == before.f_bfree ? 0 : code + 20;
            }();
            if (failed != 0 || ::umount(mountPoint.c_str()) != 0) {
                // Codes: 21 to 23 for a failed create or an unexpected reserve result, 41 to 43
                // for changed free blocks, 61 to 63 for a failed umount.
                return failed != 0 ? failed : code + 40;
            }
        }
        return 0;
    });
    if (status == Unavailable) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    EXPECT_EQ(status, 0);
}

// CreateFor into a missing folder must return a closed file and set errorNumber to ENOENT.
TEST(OutputFile, MissingFolderIsReported) {
    TempFolder folder;
    int errorNumber = 0;
    const OutputFile output = OutputFile::CreateFor(folder / "fehlt/x", errorNumber);
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(errorNumber, ENOENT);
}

}  // namespace
}  // namespace nachtwache
