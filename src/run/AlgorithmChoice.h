#pragma once

// The hash for future encryptions, as the main window stores it and both programs read it.

#include <cstdint>
#include <optional>

#include "routines/AppSettings.h"
#include "run/ProgramState.h"

namespace nachtwache {

// The stored choice, 1 (MD2) to 4 (Argon2id), or 1 when nothing usable is stored.
[[nodiscard]] Algorithm StoredAlgorithmChoice(SettingsStore &store);

// The stored choice, or nothing when none is stored or what is stored is no choice.
[[nodiscard]] std::optional<Algorithm> StoredAlgorithmIfChosen(SettingsStore &store);

// Makes it the algorithm of future encryptions and, once the load is over, stores it.
// False when it should have been stored and could not be.
[[nodiscard]] bool SelectAlgorithm(ProgramState &state, SettingsStore &store, Algorithm algorithm);

}  // namespace nachtwache
