// Nothing is lost, whatever happens midway: the source never changes, no existing entry
// is touched, a failure is never reported as success, and no partial file is left.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "routines/FileRoutines.h"
#include "routines/SystemReasons.h"
#include "run/Module1.h"
#include "support/ScriptedRun.h"
#include "support/SharedCases.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

namespace fs = std::filesystem;
using test::ContainerOf;
using test::FileEntry;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Snapshot = std::map<std::string, std::string>;

// Bytes depend on position: index * 29 plus one for every full KiB, cut to 8 bits. Index 1024
// gives 29697 → 1, not 0, so blocks of 1 KiB differ.
Bytes Pattern(std::size_t length) {
    Bytes data(length);
    for (std::size_t index = 0; index < length; ++index) {
        data[index] = static_cast<std::uint8_t>(index * 29 + (index >> 10));
    }
    return data;
}

// The folder after a run equals the one before plus exactly the named new file.
void ExpectOnlyAdded(const Snapshot &before, const Snapshot &after, const std::string &added,
                     const Bytes &content) {
    // A copy of before plus the one entry. Equality then proves that no other entry appeared,
    // changed or vanished.
    Snapshot expected = before;
    expected[added] = FileEntry(content);
    EXPECT_EQ(after, expected);
}

struct Direction {
    const char *name;
    std::string source;  // the file the run is started on
    std::string output;  // the name it writes to when that is free
};

// 3 MiB + 17 bytes (3145745): large enough to take several reads and writes, and not a whole
// number of blocks.
const Bytes Plain = Pattern(3 * 1024 * 1024 + 17);
// Runs are compared byte for byte against this container, so the same plain and password must give
// the same container each time.
const Bytes Container = ContainerOf(Plain, Algorithm::Md5, u"pw");
const Direction Encrypt{"Encrypt", "Brief.txt", "Brief.txt.nachtwache"};
const Direction Decrypt{"Decrypt", "Brief.txt.nachtwache", "Brief.txt"};

// --- Names taken by something of every kind -------------------------------------------

struct Occupant {
    const char *name;
    std::function<void(const TempFolder &, const std::string &entry, const std::string &source)>
        place;
};

// Each entry puts one kind of thing under the given name; the third argument is used only by the
// hard link to the source.
const Occupant Occupants[] = {
    {"File", [](const TempFolder &folder, const std::string &entry,
                const std::string &) { WriteBytes(folder / entry, test::BytesOf("fremd")); }},
    {"DanglingLink",
     [](const TempFolder &folder, const std::string &entry, const std::string &) {
         // The link points at "nirgends", which does not exist. The test checks afterwards that
         // the run did not create it by writing through the link.
         fs::create_symlink(folder / "nirgends", folder / entry);
     }},
    {"LinkToAnotherFile",
     [](const TempFolder &folder, const std::string &entry, const std::string &) {
         WriteBytes(folder / "anderes", test::BytesOf("anderes"));
         fs::create_symlink(folder / "anderes", folder / entry);
     }},
    {"Folder", [](const TempFolder &folder, const std::string &entry,
                  const std::string &) { fs::create_directory(folder / entry); }},
    {"Fifo", [](const TempFolder &folder, const std::string &entry,
                const std::string &) { ::mkfifo((folder / entry).c_str(), 0600); }},
    {"HardLinkToSource",
     [](const TempFolder &folder, const std::string &entry, const std::string &source) {
         // The taken name is a second name for the source itself, so writing to it would change
         // the source.
         fs::create_hard_link(folder / source, folder / entry);
     }},
};

class NameTakenTest
    : public testing::TestWithParam<std::tuple<Direction, Occupant, bool /*taken at (1)*/>> {};

TEST_P(NameTakenTest, IsSkippedAndLeftAsItWas) {
    // The bool chooses where the occupant sits: at the plain output name, or at number 1 with an
    // ordinary file at the plain name.
    const auto &[direction, occupant, atFirstNumber] = GetParam();
    TempFolder folder;
    const bool encrypting = direction.source == Encrypt.source;
    const Bytes source = encrypting ? Plain : Container;
    WriteBytes(folder / direction.source, source);
    // With the plain name taken, the run is expected to write to number 1.
    std::string expectedName = NumberedName(direction.output, 1);
    if (atFirstNumber) {
        // Here both the plain name and number 1 are taken, so the output must go to number 2.
        WriteBytes(folder / direction.output, test::BytesOf("belegt"));
        occupant.place(folder, NumberedName(direction.output, 1), direction.source);
        expectedName = NumberedName(direction.output, 2);
    } else {
        occupant.place(folder, direction.output, direction.source);
    }
    // Taken after every occupant is placed, so the occupants are part of what must stay as it was.
    const Snapshot before = folder.snapshot();

    test::ScriptedRun ui;
    ui.passwords = {QStringLiteral("pw")};
    // ASSERT: if the run fails, the folder checks below would only repeat that failure.
    ASSERT_EQ(ui.run(folder / direction.source, Algorithm::Md5).status, ExitStatus::Done);
    // A taken name is skipped silently and needs no message.
    EXPECT_TRUE(ui.messages.empty());
    ExpectOnlyAdded(before, folder.snapshot(), expectedName, encrypting ? Container : Plain);
    EXPECT_FALSE(fs::exists(folder / "nirgends"));
}

// 2 directions × 6 occupants × 2 positions give 24 cases, named like "DecryptFifoAtFirstNumber".
INSTANTIATE_TEST_SUITE_P(Rows, NameTakenTest,
                         testing::Combine(testing::Values(Encrypt, Decrypt),
                                          testing::ValuesIn(Occupants), testing::Bool()),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "AtFirstNumber" : "AtPlainName");
                         });

// --- The run as a process of its own -----------------------------------------------------

struct ProcessResult {
    // -1 means the process could not be started.
    int status = -1;
    std::string output;
};

struct StartedProcess {
    pid_t pid = -1;
    // Any write end still held by the process or its children keeps reading from returning end of
    // file.
    int output = -1;  // the read end of its standard output
};

// Starts the program in a process group of its own, so that a signal can reach it and
// whatever it starts alike.
StartedProcess StartProcess(const std::vector<std::string> &arguments) {
    // The pipe carries the child's standard output back to the test.
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    // In the child: its own process group first, so that kill with the negative pid reaches the
    // runner and anything it starts, such as strace's tracee.
    if (child == 0) {
        ::setpgid(0, 0);
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        std::vector<char *> argv;
        for (const auto &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        // execvp needs a terminating null pointer. The strings stay valid because `arguments`
        // outlives the call.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        // Reached only if exec failed. _Exit skips atexit handlers and destructors of the copied
        // test process; 127 is the shell's "command not found" status.
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    // The parent closes its write end above, or reading would never see end of file.
    return {child, pipeEnds[0]};
}

// Reads what the process writes until its end, then returns its exit status, or -n when
// signal n killed it.
int FinishProcess(const StartedProcess &process, std::string *output = nullptr) {
    char buffer[4096];
    // Reads until end of file or an error, so every writer of the pipe must have finished first.
    for (ssize_t count; (count = ::read(process.output, buffer, sizeof buffer)) > 0;) {
        if (output != nullptr) {
            output->append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(process.output);
    // waitpid then collects the exit status and leaves no zombie behind.
    int status = 0;
    ::waitpid(process.pid, &status, 0);
    // For example, exit code 1 gives 1 and a SIGKILL gives -9. Exiting with 128 + n stays
    // positive, which is how the interruption test tells "ended by its signal handler" from
    // "killed".
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

ProcessResult RunProcess(const std::vector<std::string> &arguments) {
    const StartedProcess process = StartProcess(arguments);
    // A failed pipe or fork gives status -1, which no test accepts as success.
    if (process.pid < 0) {
        return {};
    }
    ProcessResult result;
    result.status = FinishProcess(process, &result.output);
    return result;
}

std::vector<std::string> RunnerArguments(const std::string &path) {
    // The same arguments are written out literally in the kill test, so both places must agree.
    return {FAULT_RUNNER, "-a", "2", "pw", path};
}

#ifdef NACHTWACHE_SANITIZED
// Set by the build for sanitized runs. Rows that count calls are skipped then, since the runtime's
// own calls shift the count.
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

bool StraceAvailable() {
    // Without strace, execvp fails and the child exits with 127, so only a working strace gives 0.
    return RunProcess({"strace", "-V"}).status == 0;
}

// --- Faults injected into system calls --------------------------------------------------

struct InjectedFault {
    const char *name;
    // strace options; {folder} and {source} and {output} stand for those paths
    std::vector<std::string> strace;
    // True when the fault must be absorbed: exit code 0 and the output written as usual.
    bool succeeds;        // the run copes (a fallback) instead of failing
    // 0 leaves the fixed phrase for a read that ended early as the reason the message must name.
    int errorNumber = 0;  // the reason the message must give when it fails
    // Aimed at the n-th call of a kind that a sanitizer runtime also makes, from threads of
    // its own, so that n cannot be known in advance there.
    bool countsCalls = false;
};

// The number of the call to inject into, counted among all calls of that kind in a dry
// run: the loader, the libraries and a sanitizer runtime make calls of their own first.
// Returns the number of the `skip`+1-th call on the file descriptor of the first line
// that contains `marker`, counted from that line on.
std::string CallNumber(const Direction &direction, const Bytes &source, const std::string &call,
                       const std::string &marker, int skip) {
    // A separate dry folder, so the dry run does not disturb the folder under test.
    TempFolder dry;
    WriteBytes(dry / direction.source, source);
    const std::string log = dry / "strace.log";
    // Traces only the counted call and the marker, keeping the log small, and writes it to a file
    // rather than the pipe.
    std::vector<std::string> arguments{"env", "ASAN_OPTIONS=detect_leaks=0",  "strace", "-f", "-qq",
                                       "-e",  "trace=" + call + "," + marker, "-o",     log};
    for (const auto &argument : RunnerArguments(dry / direction.source)) {
        arguments.push_back(argument);
    }
    RunProcess(arguments);
    std::ifstream lines(log);
    int calls = 0;
    std::string descriptor;
    // Every line with the call is counted, including those before the marker, so the number counts
    // from the start of the run.
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(call + "(");
        if (at != std::string::npos) {
            ++calls;
            const std::string argument = line.substr(at + call.size() + 1);
            // skip-- runs only for calls on the marker's descriptor. With skip 2, the third write
            // on that descriptor returns its overall number.
            if (!descriptor.empty() && argument.starts_with(descriptor) && skip-- == 0) {
                return std::to_string(calls);
            }
        }
        const auto markerAt = line.find(marker + "(");
        if (descriptor.empty() && markerAt != std::string::npos) {
            const std::string argument = line.substr(markerAt + marker.size() + 1);
            // The descriptor is the marker's first argument. A close call has only that argument,
            // so it is matched as "fd)"; other calls as "fd,". Thus fd 3 does not match "13,".
            descriptor = argument.substr(0, argument.find(',')) + (call == "close" ? ")" : ",");
        }
    }
    // "0" when the marker or enough calls never appear.
    return "0";
}

std::string Substituted(std::string text, const TempFolder &folder, const Direction &direction,
                        const Bytes &source) {
    // The two numbered keys are computed only when the option contains them, since each costs a
    // whole dry run of the program.
    const auto needs = [&text](const char *key) { return text.find(key) != std::string::npos; };
    for (const auto &[key, value] :
         {std::pair<std::string, std::string>{"{folder}", folder.path()},
          {"{source}", folder / direction.source},
          {"{output}", folder / direction.output},
          // the output is the file room was reserved for; linkat names it by /proc/self/fd
          {"{thirdOutputWrite}", needs("{thirdOutputWrite}")
                                     ? CallNumber(direction, source, "write", "fallocate", 2)
                                     : ""},
          {"{outputClose}",
           needs("{outputClose}") ? CallNumber(direction, source, "close", "fallocate", 0) : ""}}) {
        // Replaces every occurrence, searching again from the start after each replacement.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

class InjectedFaultTest : public testing::TestWithParam<std::tuple<Direction, InjectedFault>> {};

TEST_P(InjectedFaultTest, EndsAsPromised) {
    if (!StraceAvailable()) {
        GTEST_SKIP() << "strace is not installed";
    }
    const auto &[direction, fault] = GetParam();
    // Both skip checks come before any file is written, so a skipped case leaves nothing behind.
    if (fault.countsCalls && Sanitized) {
        GTEST_SKIP() << "the sanitizer runtime's own calls make the count unknowable";
    }
    TempFolder folder;
    const bool encrypting = direction.source == Encrypt.source;
    WriteBytes(folder / direction.source, encrypting ? Plain : Container);
    // The folder holds only the source; a failed run must leave exactly this.
    const Snapshot before = folder.snapshot();

    // LeakSanitizer cannot work under ptrace; everything else of a sanitized build still does.
    std::vector<std::string> arguments{
        "env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null"};
    for (const auto &option : fault.strace) {
        // The options are substituted against the folder and source of this very case.
        arguments.push_back(Substituted(option, folder, direction, encrypting ? Plain : Container));
    }
    for (const auto &argument : RunnerArguments(folder / direction.source)) {
        arguments.push_back(argument);
    }
    const ProcessResult result = RunProcess(arguments);
    if (fault.succeeds) {
        // The runner's output is attached, so a failure shows what it printed.
        EXPECT_EQ(result.status, 0) << result.output;
        ExpectOnlyAdded(before, folder.snapshot(), direction.output,
                        encrypting ? Container : Plain);
    } else {
        EXPECT_EQ(result.status, 1) << result.output;
        // A failure must print a message naming the file, not end silently.
        EXPECT_NE(result.output.find("message: Die Datei"), std::string::npos) << result.output;
        // The reason is the German system text for the injected error number. A read that returns
        // 0 early has no error number and gets the fixed phrase instead.
        const std::string reason = fault.errorNumber != 0
                                       ? GermanSystemReason(fault.errorNumber).toStdString()
                                       : "während sie gelesen wurde";
        EXPECT_NE(result.output.find(reason), std::string::npos) << result.output;
        // A failed run leaves the source and the folder as they were.
        EXPECT_EQ(folder.snapshot(), before);
    }
}

// -P limits a fault to calls on the given path, and when=3 aims it at the third such call. Rows
// marked true at the end count their call number in a dry run. Failures while reserving space for
// the output, trimming, syncing, linking, closing or syncing the folder must each be reported with
// EIO or ENOSPC. Lacking reservation support, unnamed files, or a rename that refuses to replace
// must be absorbed.
const InjectedFault InjectedFaults[] = {
    {"ReadFailsMidway", {"-P", "{source}", "-e", "inject=read:error=EIO:when=3"}, false, EIO},
    {"ShrinksMidway", {"-P", "{source}", "-e", "inject=read:retval=0:when=3"}, false},
    {"WriteFailsMidway",
     {"-e", "inject=write:error=EIO:when={thirdOutputWrite}"},
     false,
     EIO,
     true},
    {"DiskFullWhenReserving", {"-e", "inject=fallocate:error=ENOSPC"}, false, ENOSPC},
    {"FileSystemCannotReserve", {"-e", "inject=fallocate:error=EOPNOTSUPP"}, true},
    {"TrimFails", {"-e", "inject=ftruncate:error=EIO"}, false, EIO},
    {"SyncFails", {"-e", "inject=fdatasync:error=EIO"}, false, EIO},
    {"LinkFails", {"-e", "inject=linkat:error=EIO"}, false, EIO},
    {"CloseFailsAfterLink", {"-e", "inject=close:error=EIO:when={outputClose}"}, false, EIO, true},
    {"FolderSyncFails", {"-e", "inject=fsync:error=EIO"}, false, EIO},
    {"NoUnnamedFiles", {"-P", "{folder}", "-e", "inject=openat:error=EOPNOTSUPP:when=2"}, true},
    {"NoUnnamedFilesNorRenameWithoutReplace",
     {"-P", "{folder}", "-e", "inject=openat:error=EOPNOTSUPP:when=2", "-e",
      "inject=renameat2:error=EINVAL"},
     true},
};

// 2 directions × 12 faults give 24 cases.
INSTANTIATE_TEST_SUITE_P(Rows, InjectedFaultTest,
                         testing::Combine(testing::Values(Encrypt, Decrypt),
                                          testing::ValuesIn(InjectedFaults)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// Without unnamed files and without a rename that refuses to replace, the fallback names
// the file a second way: a taken name must stay as it was and the output be numbered.
class NoRenameWithoutReplaceTest : public testing::TestWithParam<Direction> {};

TEST_P(NoRenameWithoutReplaceTest, LeavesATakenNameAloneAndNumbers) {
    if (!StraceAvailable()) {
        GTEST_SKIP() << "strace is not installed";
    }
    const Direction &direction = GetParam();
    TempFolder folder;
    const bool encrypting = direction.source == Encrypt.source;
    WriteBytes(folder / direction.source, encrypting ? Plain : Container);
    // 5000 bytes of pattern, unlike any output, so a change to the occupant is caught.
    const Bytes occupant = Pattern(5000);
    WriteBytes(folder / direction.output, occupant);
    const Snapshot before = folder.snapshot();
    TempFolder logs;
    // The log sits in another folder, so it does not show up in the snapshot of the run's folder.
    const std::string log = logs / "strace.log";
    // The same injection as the last fault row: no unnamed files and no rename that refuses to
    // replace, but here with a log that is kept.
    std::vector<std::string> arguments{"env",
                                       "ASAN_OPTIONS=detect_leaks=0",
                                       "strace",
                                       "-f",
                                       "-qq",
                                       "-o",
                                       log,
                                       "-P",
                                       folder.path(),
                                       "-e",
                                       "inject=openat:error=EOPNOTSUPP:when=2",
                                       "-e",
                                       "inject=renameat2:error=EINVAL"};
    for (const auto &argument : RunnerArguments(folder / direction.source)) {
        arguments.push_back(argument);
    }
    const ProcessResult result = RunProcess(arguments);
    EXPECT_EQ(result.status, 0) << result.output;
    // Number 1, because the plain output name is taken by the occupant.
    ExpectOnlyAdded(before, folder.snapshot(), NumberedName(direction.output, 1),
                    encrypting ? Container : Plain);
    EXPECT_EQ(ReadBytes(folder / direction.output), occupant);
    // The way out was taken: the rename without replacing was refused at least once.
    std::ifstream lines(log);
    bool refused = false;
    for (std::string line; std::getline(lines, line);) {
        // A line counts only if it is a renameat2 call that strace marks INJECTED. This proves the
        // run went through the second fallback rather than around it.
        refused = refused || (line.find("renameat2(") != std::string::npos &&
                              line.find("INJECTED") != std::string::npos);
    }
    EXPECT_TRUE(refused) << "renameat2 was never called";
}

INSTANTIATE_TEST_SUITE_P(Rows, NoRenameWithoutReplaceTest, testing::Values(Encrypt, Decrypt),
                         [](const auto &info) { return std::string(info.param.name); });

// --- A small file system that fills up -------------------------------------------------

TEST(DiskFull, SmallFileSystemLeavesNothing) {
    TempFolder folder;
    // The mount point lies in the temporary folder, so the folder's removal also removes it.
    const std::string mountPoint = folder / "klein";
    fs::create_directory(mountPoint);
    const int status = test::RunInChild([&] {
        // A private mount namespace, with / made recursively private, keeps the 1 MiB tmpfs from
        // showing outside the child. If any step is not permitted, 77 makes the test skip.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return 77;
        }
        // 700 KiB of source leaves too little room for a second file of about that size in 1 MiB.
        WriteBytes(mountPoint + "/gross.bin", Pattern(700 * 1024));
        const ProcessResult result = RunProcess(RunnerArguments(mountPoint + "/gross.bin"));
        const bool failedWithMessage =
            result.status == 1 &&
            result.output.find(GermanSystemReason(ENOSPC).toStdString()) != std::string::npos;
        const auto entries =
            std::distance(fs::directory_iterator(mountPoint), fs::directory_iterator());
        // The only entry left may be the source itself.
        return failedWithMessage && entries == 1 ? 0 : 1;
    });
    if (status == 77) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    EXPECT_EQ(status, 0);
}

// --- Killed at random moments -----------------------------------------------------------

TEST(Killed, NeverLeavesAnIncompleteFileUnderAnOutputName) {
    TempFolder folder;
    // 256 MiB, so a run lasts long enough for kills to land at many points of it.
    const Bytes big = Pattern(256u << 20);
    WriteBytes(folder / "gross.bin", big);
    const Bytes expected = ContainerOf(big, Algorithm::Md5, u"pw");
    // A fixed seed makes the same delays repeat in every run of the test.
    std::mt19937 random(20261213);
    // Long enough to cover a whole run on this machine: a few kills come after the end.
    const auto start = std::chrono::steady_clock::now();
    // One timed uninterrupted run sets the range for the kill delays, and also checks that the run
    // succeeds at all.
    const ProcessResult timing = RunProcess(RunnerArguments(folder / "gross.bin"));
    const auto runTime = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(timing.status, 0);
    // The timed run's output is removed, so the rounds start with only the source.
    fs::remove(folder / "gross.bin.nachtwache");

    int completed = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            const auto arguments = RunnerArguments(folder / "gross.bin");
            ::execl(arguments[0].c_str(), arguments[0].c_str(), "-a", "2", "pw",
                    arguments[4].c_str(), nullptr);
            std::_Exit(127);
        }
        std::uniform_int_distribution<long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count());
        // A delay between 0 and the full run time; a kill after the end finds a finished run.
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (const auto &entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "gross.bin") {
                continue;
            }
            // The size is checked before the 256 MiB read: anything other than the whole container
            // under any name fails the round.
            ASSERT_EQ(fs::file_size(entry.path()), expected.size())
                << name << " in round " << round;
            ASSERT_EQ(ReadBytes(entry.path().string()), expected) << name;
            // A complete output is removed, so the next round starts with only the source again.
            fs::remove(entry.path());
            ++completed;
        }
    }
    EXPECT_EQ(ReadBytes(folder / "gross.bin"), big);
    // Records how many of the 20 rounds finished before their kill.
    RecordProperty("completed_before_the_kill", completed);
}

// --- Ended by a signal ------------------------------------------------------------------

// A signal that ends the run as a cancel does, with or without unnamed files.
struct InterruptionCase {
    int signalNumber;
    bool unnamedFiles;
};

class InterruptedTest : public testing::TestWithParam<InterruptionCase> {};

// Starts the runner, sends the signal as soon as the transfer has begun, and returns the
// exit status.
int InterruptedRunStatus(const std::vector<std::string> &arguments, int signalNumber) {
    const StartedProcess process = StartProcess(arguments);
    std::string output;
    // The loop stops as soon as "working" has arrived. Since chunks are appended, the word is
    // found even when it spans two reads.
    char buffer[256];
    for (ssize_t count; output.find("working") == std::string::npos &&
                        (count = ::read(process.output, buffer, sizeof buffer)) > 0;) {
        output.append(buffer, static_cast<std::size_t>(count));
    }
    ::kill(-process.pid, signalNumber);
    return FinishProcess(process);
}

TEST_P(InterruptedTest, EndsAsACancelWithTheSignalsStatus) {
    const auto [signalNumber, unnamedFiles] = GetParam();
    if (!unnamedFiles && !StraceAvailable()) {
        GTEST_SKIP() << "strace is not installed";
    }
    TempFolder folder;
    const Bytes big = Pattern(256u << 20);
    WriteBytes(folder / "gross.bin", big);
    const Snapshot before = folder.snapshot();
    std::vector<std::string> arguments;
    // Without unnamed files the run goes through strace, which refuses the second openat in the
    // folder, as the NoUnnamedFiles row does.
    if (!unnamedFiles) {
        arguments = {"env",
                     "ASAN_OPTIONS=detect_leaks=0",
                     "strace",
                     "-f",
                     "-qq",
                     "-o",
                     "/dev/null",
                     "-P",
                     folder.path(),
                     "-e",
                     "inject=openat:error=EOPNOTSUPP:when=2"};
    }
    for (const auto &argument : RunnerArguments(folder / "gross.bin")) {
        arguments.push_back(argument);
    }
    // For example, SIGTERM (15) must give exit status 143. Death by the signal itself would give
    // -15.
    EXPECT_EQ(InterruptedRunStatus(arguments, signalNumber), 128 + signalNumber)
        << "not killed by it, but ended with its status";
    EXPECT_EQ(folder.snapshot(), before) << "nothing left, the source as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptedTest,
    testing::Values(InterruptionCase{SIGTERM, true}, InterruptionCase{SIGINT, true},
                    InterruptionCase{SIGHUP, true}, InterruptionCase{SIGTERM, false},
                    InterruptionCase{SIGINT, false}, InterruptionCase{SIGHUP, false}),
    [](const testing::TestParamInfo<InterruptionCase> &info) {
        // The first three letters of strsignal's description plus the mode make the case's name.
        return std::string(strsignal(info.param.signalNumber)).substr(0, 3) +
               (info.param.unnamedFiles ? "Unnamed" : "NamedTemporary");
    });

// --- Several runs at the same moment -----------------------------------------------------

TEST(Concurrent, EightRunsGiveEightDistinctCompleteContainers) {
    TempFolder folder;
    WriteBytes(folder / "Brief.txt", Plain);
    std::vector<std::thread> runs;
    // Each thread writes only its own element, so the threads share no element.
    std::vector<int> statuses(8, -1);
    for (int index = 0; index < 8; ++index) {
        // The eight runs start as their threads start and compete for the same output name.
        runs.emplace_back([&, index] {
            statuses[index] = RunProcess(RunnerArguments(folder / "Brief.txt")).status;
        });
    }
    for (auto &run : runs) {
        run.join();
    }
    EXPECT_EQ(statuses, std::vector<int>(8, 0));
    // Exactly the plain name and numbers 1 to 7, each the whole container: no two runs wrote under
    // the same name.
    Snapshot expected{{"Brief.txt", FileEntry(Plain)},
                      {"Brief.txt.nachtwache", FileEntry(Container)}};
    for (int number = 1; number < 8; ++number) {
        expected[NumberedName("Brief.txt.nachtwache", number)] = FileEntry(Container);
    }
    EXPECT_EQ(folder.snapshot(), expected);
}

}  // namespace
}  // namespace nachtwache
