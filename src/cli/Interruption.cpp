/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that sets a flag and writes a byte into a
 * non-blocking pipe, so both polling code and waits on InterruptionDescriptor notice. SA_RESETHAND
 * restores the default action after the first signal, which lets a second one end the program.
 */
#include "cli/Interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace nachtwache::cli {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used in a signal handler");
int wakeEnds[2] = {-1, -1};

extern "C" void NoteInterruption(int) {
    // The write may change errno under the interrupted code.
    const int savedError = errno;
    interrupted = true;
    const char mark = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakeEnds[1], &mark, 1);
    errno = savedError;
}

}  // namespace

void CancelOnInterruption() {
    if (::pipe2(wakeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakeEnds[0] = wakeEnds[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = NoteInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool Interrupted() {
    return interrupted.load();
}

int InterruptionDescriptor() {
    return wakeEnds[0];
}

}  // namespace nachtwache::cli
