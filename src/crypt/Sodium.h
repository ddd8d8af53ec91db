#pragma once

namespace nachtwache::crypto {

// Starts libsodium; each program calls it once before anything else of the engine, so that
// no libsodium call (the first salt's random bytes included) comes before it. False when
// libsodium cannot start: the program says so and ends.
[[nodiscard]] bool StartLibsodium();

}  // namespace nachtwache::crypto
