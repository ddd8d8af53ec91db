#pragma once

// Ctrl-C, a hangup or a termination request cancel the call: the running files stop and
// leave nothing, no further file starts. A second such signal ends the program at once.

namespace nachtwache::cli {

void CancelOnInterruption();
[[nodiscard]] bool Interrupted();
// Becomes readable once interrupted, for waits that should end then.
[[nodiscard]] int InterruptionDescriptor();

}  // namespace nachtwache::cli
