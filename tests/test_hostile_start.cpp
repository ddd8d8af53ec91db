// Waits on silent pipes, FIFOs and terminals end on a signal, whichever thread it lands on;
// the process starts with its standard descriptors filled and without core dumps. Each case
// runs in a child process: a noted signal and a process's start cannot be undone.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "cli/SecretLine.h"
#include "io/InputFile.h"
#include "io/ProcessStart.h"
#include "run/Interruption.h"

namespace nachtwache {
namespace {

using Clock = std::chrono::steady_clock;

// What a child reports by its exit status.
constexpr int EndedByInterruption = 10;
constexpr int EndedOtherwise = 11;

struct ChildEnd {
    int status = -1;
    std::chrono::milliseconds took{};
};

// Runs body in a child, sends it SIGTERM after a while, and waits up to 5 s for it.
ChildEnd RunAndInterrupt(const std::function<int()> &body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto sent = Clock::now();
    ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() - sent > std::chrono::seconds(5)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return {-1, std::chrono::seconds(5)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent)};
}

int ReadSilentInput(int fd) {
    int errorNumber = 0;
    InputFile input = InputFile::OpenDescriptor(fd, errorNumber);
    std::uint8_t buffer[4096];
    const ReadResult read = input.read(buffer);
    return read.errorNumber == EINTR && PendingInterruption() == SIGTERM ? EndedByInterruption
                                                                         : EndedOtherwise;
}

int ReadSilentLine(int fd) {
    const cli::SecretLine line = cli::ReadSecretLine(fd, cli::InterruptionNoted);
    return line.outcome == cli::LineOutcome::Interrupted ? EndedByInterruption : EndedOtherwise;
}

// A pipe whose writing end stays open in the parent: nothing ever comes.
int SilentPipe() {
    int ends[2];
    if (::pipe(ends) != 0) {
        return -1;
    }
    return ends[0];
}

struct WaitCase {
    const char *name;
    std::function<int()> body;
};

const WaitCase WaitCases[] = {
    {"InputFileOnAPipe",
     [] {
         const InterruptionGuard guard;
         return ReadSilentInput(SilentPipe());
     }},
    // The signal goes to the process; the main thread takes it while a helper reads.
    {"InputFileOnAPipeInAnotherThread",
     [] {
         const InterruptionGuard guard;
         int result = EndedOtherwise;
         std::thread reader([&result] { result = ReadSilentInput(SilentPipe()); });
         reader.join();
         return result;
     }},
    {"SecretLineOnAPipe",
     [] {
         const InterruptionGuard guard;
         return ReadSilentLine(SilentPipe());
     }},
    {"SecretLineOnAPipeInAnotherThread",
     [] {
         const InterruptionGuard guard;
         int result = EndedOtherwise;
         std::thread reader([&result] { result = ReadSilentLine(SilentPipe()); });
         reader.join();
         return result;
     }},
    // A FIFO nobody opens for writing: open does not wait, the reading does.
    {"SecretLineOnAnUnwrittenFifo",
     [] {
         const InterruptionGuard guard;
         const std::string fifo = "/tmp/nachtwache-fifo-" + std::to_string(::getpid());
         if (::mkfifo(fifo.c_str(), 0600) != 0) {
             return EndedOtherwise;
         }
         const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
         ::unlink(fifo.c_str());
         return ReadSilentLine(fd);
     }},
};

class SilentWaitTest : public testing::TestWithParam<WaitCase> {};

TEST_P(SilentWaitTest, EndsWithinASecondOfSigterm) {
    const ChildEnd end = RunAndInterrupt(GetParam().body);
    EXPECT_EQ(end.status, EndedByInterruption);
    EXPECT_LT(end.took, std::chrono::seconds(1));
}

INSTANTIATE_TEST_SUITE_P(Waits, SilentWaitTest, testing::ValuesIn(WaitCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Input that comes is read as before: the wake pipe does not end a wait by itself.
TEST(SilentWait, InputOnAPipeIsReadWhileAGuardLives) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "geheim\nRest", 11), 11);
    ::close(ends[1]);
    const InterruptionGuard guard;
    const cli::SecretLine line = cli::ReadSecretLine(ends[0], cli::InterruptionNoted);
    ASSERT_EQ(line.outcome, cli::LineOutcome::Line);
    EXPECT_EQ(std::string(line.bytes.bytes().begin(), line.bytes.bytes().end()), "geheim");
    int errorNumber = 0;
    InputFile rest = InputFile::OpenDescriptor(ends[0], errorNumber);
    std::uint8_t buffer[16];
    const ReadResult read = rest.read(buffer);
    EXPECT_EQ(read.errorNumber, 0);
    EXPECT_EQ(std::string(buffer, buffer + read.count), "Rest");
    ::close(ends[0]);
}

// Started with 0 and 2 closed and 5 open: the holes are /dev/null, what was open at the start
// is known, and no core dump can happen.
TEST(ProcessStart, FillsClosedStandardDescriptorsAndForbidsCores) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(STDIN_FILENO);
        ::close(STDERR_FILENO);
        ::dup2(STDOUT_FILENO, 5);
        ::close(6);
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
        PrepareProcess();
        struct stat in {};
        struct stat null {};
        ::stat("/dev/null", &null);
        const bool filled = ::fstat(STDIN_FILENO, &in) == 0 && in.st_rdev == null.st_rdev &&
                            ::fcntl(STDERR_FILENO, F_GETFD) >= 0 &&
                            (::fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDWR;
        const bool noted = !OpenAtStart(STDIN_FILENO) && OpenAtStart(STDOUT_FILENO) &&
                           !OpenAtStart(STDERR_FILENO) && OpenAtStart(5) && !OpenAtStart(6) &&
                           !OpenAtStart(-1);
        // What the program opens now, in the lowest free place, was not open at the start.
        const int own = ::open("/dev/null", O_RDONLY);
        const bool ownNotNoted = own >= 0 && !OpenAtStart(own);
        rlimit core{};
        ::getrlimit(RLIMIT_CORE, &core);
        const bool noCores =
            ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 && core.rlim_cur == 0 && core.rlim_max == 0;
        ::_exit((filled ? 0 : 1) | (noted ? 0 : 2) | (ownNotNoted ? 0 : 4) | (noCores ? 0 : 8));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not filled, 2: not noted, 4: own counted, 8: cores";
}

}  // namespace
}  // namespace nachtwache
