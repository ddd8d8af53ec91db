#include "cli/SecretLine.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <optional>
#include <span>

#include "io/Wakeup.h"
#include "run/Interruption.h"

namespace nachtwache::cli {

namespace {

constexpr std::size_t FirstCapacity = 128;
constexpr std::array<std::uint8_t, 3> ByteOrderMark = {0xEF, 0xBB, 0xBF};

// A buffer that grows by copying into a larger one; the old one wipes itself as it goes.
class GrowingSecret {
public:
    void append(std::uint8_t byte) {
        if (size_ == buffer_.size()) {
            SecretBytes larger(std::max(FirstCapacity, buffer_.size() * 2));
            std::copy_n(buffer_.bytes().begin(), size_, larger.bytes().begin());
            buffer_ = std::move(larger);
        }
        buffer_.bytes()[size_++] = byte;
    }
    std::size_t size() const { return size_; }

    // Room for one more byte: the line may still hold LongestLine bytes and the "\r" of a
    // "\r\n" after a byte-order mark.
    bool full() const { return size_ >= ByteOrderMark.size() + LongestLine + 1; }

    // The line without its byte-order mark and, ended by a line feed, without the "\r"
    // before it; empty when that is longer than LongestLine.
    std::optional<SecretBytes> take(bool endedByLineFeed) {
        const std::span<const std::uint8_t> all(buffer_.bytes().data(), size_);
        const bool marked = all.size() >= ByteOrderMark.size() &&
                            std::ranges::equal(all.first(ByteOrderMark.size()), ByteOrderMark);
        const std::size_t begin = marked ? ByteOrderMark.size() : 0;
        const std::size_t end =
            endedByLineFeed && size_ > begin && all[size_ - 1] == '\r' ? size_ - 1 : size_;
        if (end - begin > LongestLine) {
            return std::nullopt;
        }
        SecretBytes line(end - begin);
        std::copy(all.begin() + static_cast<std::ptrdiff_t>(begin),
                  all.begin() + static_cast<std::ptrdiff_t>(end), line.bytes().begin());
        return line;
    }

private:
    SecretBytes buffer_;
    std::size_t size_ = 0;
};

// How often a caller's own stop (one that no signal announces) is asked.
constexpr int StopCheckMilliseconds = 100;

enum class Wait { Readable, Stopped, Failed };

// A signal may reach any thread, so the wait cannot count on being interrupted itself: it
// watches the wake pipe the signal handler writes to.
Wait WaitForLine(int fd, const std::function<bool()> &stopped) {
    for (;;) {
        if (stopped && stopped()) {
            return Wait::Stopped;
        }
        switch (WaitForInput(fd, stopped ? StopCheckMilliseconds : -1)) {
            case InputWait::Ready:
                return Wait::Readable;
            case InputWait::Failed:
                return Wait::Failed;
            case InputWait::Woken:
                return Wait::Stopped;
            case InputWait::TimedOut:
                break;
        }
    }
}

// What the signal handlers need while a HiddenTyping lives; written before they are
// installed and left alone until they are gone.
struct HiddenTerminal {
    int fd = -1;
    termios original{};
    termios quiet{};
    struct sigaction previousStop {};
    struct sigaction previousContinue {};
};
HiddenTerminal hidden;
std::atomic<bool> hiddenInUse{false};

void ApplyQuietIfForeground() {
    // From the background the change would stop the process (SIGTTOU); the next SIGCONT,
    // when it is in front again, comes back here.
    if (::tcgetpgrp(hidden.fd) == ::getpgrp()) {
        ::tcsetattr(hidden.fd, TCSANOW, &hidden.quiet);
    }
}

void OnContinue(int) {
    const int saved = errno;
    ApplyQuietIfForeground();
    errno = saved;
}

void OnTerminalStop(int);

void CatchTerminalStop() {
    struct sigaction action {};
    action.sa_handler = OnTerminalStop;
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGTSTP, &action, nullptr);
}

// Ctrl-Z: the shell must get its terminal back as it was, so the echo comes on, the
// process stops as it would have, and when it goes on the echo goes off again.
void OnTerminalStop(int) {
    const int saved = errno;
    ::tcsetattr(hidden.fd, TCSANOW, &hidden.original);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigemptyset(&standard.sa_mask);
    ::sigaction(SIGTSTP, &standard, nullptr);
    // Sent to this thread, where it is blocked while the handler runs: it stops the process
    // the moment it is unblocked. An orphaned process group does not stop at all.
    ::raise(SIGTSTP);
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTSTP);
    ::pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    CatchTerminalStop();
    ApplyQuietIfForeground();
    errno = saved;
}

}  // namespace

HiddenTyping::HiddenTyping(int fd) : fd_(fd) {
    if (::isatty(fd) == 0 || ::tcgetattr(fd, &original_) != 0) {
        return;
    }
    termios quiet = original_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    ownsSignals_ = !hiddenInUse.exchange(true);
    if (ownsSignals_) {
        hidden.fd = fd;
        hidden.original = original_;
        hidden.quiet = quiet;
        struct sigaction onContinue {};
        onContinue.sa_handler = OnContinue;
        onContinue.sa_flags = SA_RESTART;
        ::sigemptyset(&onContinue.sa_mask);
        ::sigaction(SIGCONT, &onContinue, &hidden.previousContinue);
        ::sigaction(SIGTSTP, nullptr, &hidden.previousStop);
        // A shell that ignores Ctrl-Z for its children keeps it ignored.
        if (hidden.previousStop.sa_handler != SIG_IGN) {
            CatchTerminalStop();
        }
    }
    // Flushed: what was typed before the prompt, visible, is not part of the password.
    active_ = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
}

HiddenTyping::~HiddenTyping() {
    if (ownsSignals_) {
        ::sigaction(SIGTSTP, &hidden.previousStop, nullptr);
        ::sigaction(SIGCONT, &hidden.previousContinue, nullptr);
    }
    if (active_) {
        ::tcsetattr(fd_, TCSANOW, &original_);
    }
    if (ownsSignals_) {
        hiddenInUse.store(false);
    }
}

SecretLine ReadSecretLine(int fd, const std::function<bool()> &stopped) {
    const HiddenTyping hiddenTyping(fd);
    return ReadLineAsTyped(fd, stopped);
}

namespace {

bool EditsLines(int fd) {
    termios settings{};
    return ::isatty(fd) != 0 && ::tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) != 0;
}

}  // namespace

SecretLine ReadLineAsTyped(int fd, const std::function<bool()> &stopped) {
    const bool editedLines = EditsLines(fd);
    GrowingSecret line;
    for (;;) {
        const Wait wait = WaitForLine(fd, stopped);
        if (wait == Wait::Stopped) {
            return {LineOutcome::Interrupted, {}, 0};
        }
        std::uint8_t byte = 0;
        const ssize_t count = wait == Wait::Failed ? -1 : ::read(fd, &byte, 1);
        // EAGAIN: a FIFO opened non-blocking has nothing yet.
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count < 0) {
            return {LineOutcome::Failed, {}, errno};
        }
        if (count == 0 && line.size() == 0) {
            return {LineOutcome::NothingThere, {}, 0};
        }
        if (count == 0 || byte == '\n') {
            if (editedLines && line.size() >= LongestTerminalLine) {
                return {LineOutcome::TerminalFull, {}, 0};
            }
            std::optional<SecretBytes> taken = line.take(count != 0);
            if (!taken) {
                return {LineOutcome::TooLong, {}, 0};
            }
            return {LineOutcome::Line, std::move(*taken), 0};
        }
        if (line.full()) {
            byte = 0;
            return {LineOutcome::TooLong, {}, 0};
        }
        line.append(byte);
        byte = 0;
    }
}

bool InterruptionNoted() {
    return PendingInterruption() != 0;
}

}  // namespace nachtwache::cli
