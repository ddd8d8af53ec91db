// Module1: the file run, which encrypts one file or decrypts one container.
#pragma once

// The direction is decided by the name alone. Existing files are never overwritten and the
// source is never changed.

#include <cstdint>
#include <optional>
#include <string>

#include "run/ExitStatus.h"
#include "run/ProgramState.h"
#include "run/UserInterface.h"

namespace nachtwache {

// Processes exactly the file at path, byte for byte as named: encrypts a plain file with
// state.CryptAlgId, decrypts a container with the hash its header names.
[[nodiscard]] ExitStatus ProcessFile(const ProgramState &state, UserInterface &ui,
                                     const std::string &path);

// A start with one file: the stored hash choice, then that file.
[[nodiscard]] ExitStatus RunFile(UserInterface &ui, const std::string &path);

// The stored choice, or 1 (MD2) when nothing usable is stored.
[[nodiscard]] std::int16_t StoredAlgorithmChoice(UserInterface &ui);

// Makes index the algorithm of future encryptions and, once the load is over, stores it.
void SelectAlgorithm(ProgramState &state, UserInterface &ui, std::int16_t index);

// The password's bytes, or nothing when the user cancelled.
[[nodiscard]] std::optional<SecretBytes> RequestPassword(UserInterface &ui,
                                                         PasswordPurpose purpose);

[[nodiscard]] ExitStatus FatalOneFileOnly(UserInterface &ui);
[[nodiscard]] ExitStatus FatalIncompatible(UserInterface &ui);

}  // namespace nachtwache
