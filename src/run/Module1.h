#pragma once

// The file run: one file, encrypted into a container or a container decrypted back,
// decided by the name alone. Existing files are never overwritten and the source is
// never changed.

#include <cstdint>
#include <string>

#include "run/ExitStatus.h"
#include "run/ProgramState.h"
#include "ui/UserInterface.h"

namespace nachtwache {

// The platform's identifier of RC4, handed to the engine in both directions.
inline constexpr std::int32_t CipherAlgorithmRc4 = 26625;

ExitStatus ProcessFile(ProgramState &state, UserInterface &ui);

// Trims blanks, then drops every double quote; nothing else is parsed.
std::string PathFromCommandLine(const std::string &commandLine);

// The stored choice, or 1 (MD2) when nothing usable is stored.
std::int16_t StoredAlgorithmChoice(UserInterface &ui);

// Makes index the algorithm of future encryptions and, once the load is over, stores it.
void SelectAlgorithm(ProgramState &state, UserInterface &ui, std::int16_t index);

// False when the user cancelled.
bool RequestPassword(ProgramState &state, UserInterface &ui, std::int32_t mode);

ExitStatus FatalOneFileOnly(UserInterface &ui);
ExitStatus FatalIncompatible(UserInterface &ui);

}  // namespace nachtwache
