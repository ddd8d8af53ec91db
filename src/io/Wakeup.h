#pragma once

// Waits on pipes, FIFOs and terminals end when the program is told to stop, on whichever
// thread the signal lands: the signal handler writes to a pipe that every such wait
// watches beside its own descriptor.

namespace nachtwache {

// Creates the wake pipe (two descriptors, kept for the life of the process). To be called
// before a signal handler may call WakeAllWaits; calling it again does nothing.
void PrepareWakeups();

// Async-signal-safe. Every wait, present and future, ends with InputWait::Woken: the
// program is on its way out, so there is no going back.
void WakeAllWaits() noexcept;

// Whether WakeAllWaits was called.
[[nodiscard]] bool WakeNoted() noexcept;

enum class InputWait {
    Ready,     // fd has input, its end, or an error that a read will report
    Woken,     // WakeAllWaits was called
    TimedOut,  // only with a timeout
    Failed,    // errno says why
};

// Until fd can be read without blocking, or WakeAllWaits. A negative timeout waits as long
// as it takes.
[[nodiscard]] InputWait WaitForInput(int fd, int timeoutMilliseconds = -1);

// The same for writing: Ready when fd takes bytes again (or has an error a write will
// report), such as a pipe whose reader took some.
[[nodiscard]] InputWait WaitForOutput(int fd, int timeoutMilliseconds = -1);

}  // namespace nachtwache
