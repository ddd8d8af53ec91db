#pragma once

// SIGTERM, SIGINT and SIGHUP while a file is being written: the run ends as a cancel does,
// removing what it wrote, instead of dying with a half-written temporary file beside the
// source. The handler only notes the signal, and ends every wait on a pipe, FIFO or
// terminal (io/Wakeup.h) on whichever thread it waits; the run looks at it.

namespace nachtwache {

// While one lives, the three signals are noted instead of ending the process. Guards may
// nest and overlap across threads; the last one to go restores the default handling.
class InterruptionGuard {
public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard &) = delete;
    InterruptionGuard &operator=(const InterruptionGuard &) = delete;
};

// The signal noted since the process started, or 0.
[[nodiscard]] int PendingInterruption();

}  // namespace nachtwache
