/*
 * Installs a handler for three interrupting signals while any guard lives, counting guards under a
 * mutex so the first installs it and the last restores default handling. The handler stores the
 * signal number and wakes blocked waits; PendingInterruption reads it back.
 */
#include "run/Interruption.h"

#include <signal.h>

#include <array>
#include <atomic>
#include <mutex>

#include "io/Wakeup.h"

namespace nachtwache {

namespace {

constexpr std::array<int, 3> InterruptingSignals = {SIGTERM, SIGINT, SIGHUP};

// Never reset to 0: a later signal overwrites an earlier one, and the value outlives every guard.
volatile sig_atomic_t pendingSignal = 0;
std::mutex guardsMutex;
int activeGuards = 0;

void NoteSignal(int signalNumber) {
    pendingSignal = signalNumber;
    WakeAllWaits();
}

void HandleInterruptions(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read blocked on a silent pipe in this thread must come back.
    action.sa_flags = 0;
    for (const int signalNumber : InterruptingSignals) {
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
    const std::lock_guard lock(guardsMutex);
    if (activeGuards++ == 0) {
        // Wakeups are prepared before the handler is installed, so no signal reaches NoteSignal
        // first.
        PrepareWakeups();
        HandleInterruptions(NoteSignal);
    }
}

InterruptionGuard::~InterruptionGuard() {
    const std::lock_guard lock(guardsMutex);
    if (--activeGuards == 0) {
        HandleInterruptions(SIG_DFL);
    }
}

int PendingInterruption() {
    return pendingSignal;
}

}  // namespace nachtwache
