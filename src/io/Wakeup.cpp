#include "io/Wakeup.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace nachtwache {

namespace {

// Lock-free atomics are safe to touch from a signal handler.
std::atomic<int> wakeReading{-1};
std::atomic<int> wakeWriting{-1};
std::atomic<bool> woken{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

void PrepareWakeups() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        int ends[2] = {-1, -1};
        // Without a pipe (no descriptors left) waits still end on input, as before.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeReading = ends[0];
            wakeWriting = ends[1];
        }
    });
}

void WakeAllWaits() noexcept {
    const int saved = errno;
    woken = true;
    if (const int fd = wakeWriting.load(); fd >= 0) {
        // One byte, never read, keeps the pipe readable for every wait from now on; a full
        // pipe is readable already.
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

bool WakeNoted() noexcept {
    return woken.load();
}

namespace {

InputWait WaitFor(int fd, short events, int timeoutMilliseconds) {
    pollfd watched[2] = {{fd, events, 0}, {wakeReading.load(), POLLIN, 0}};
    const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
    for (;;) {
        if (woken.load()) {
            return InputWait::Woken;
        }
        const int ready = ::poll(watched, count, timeoutMilliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return InputWait::Failed;
        }
        if (woken.load()) {
            return InputWait::Woken;
        }
        if (ready == 0) {
            return InputWait::TimedOut;
        }
        // POLLHUP and POLLERR count as ready: the read tells the end or the error.
        if (watched[0].revents != 0) {
            return InputWait::Ready;
        }
    }
}

}  // namespace

InputWait WaitForInput(int fd, int timeoutMilliseconds) {
    return WaitFor(fd, POLLIN, timeoutMilliseconds);
}

InputWait WaitForOutput(int fd, int timeoutMilliseconds) {
    return WaitFor(fd, POLLOUT, timeoutMilliseconds);
}

}  // namespace nachtwache
