#pragma once

namespace nachtwache {

enum class ExitStatus {
    Done = 0,
    Failed = 1,  // refused or failed, after a message
    Cancelled = 2,
};

// Ended by a signal that the run caught to clean up after itself: 128 + the signal's
// number, as the shell reports a process that the signal ended.
[[nodiscard]] constexpr ExitStatus InterruptedBy(int signalNumber) {
    return static_cast<ExitStatus>(128 + signalNumber);
}

}  // namespace nachtwache
