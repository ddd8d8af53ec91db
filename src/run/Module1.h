// Module1: the file run, which encrypts one file or decrypts one container.
#pragma once

// The direction is decided by the name alone. Existing files are never overwritten and the
// source is never changed.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "run/ExitStatus.h"
#include "run/ProgramState.h"
#include "run/UserInterface.h"

namespace nachtwache {

// Processes exactly the file at path, byte for byte as named: encrypts a plain file with
// state.CryptAlgId, decrypts a container with the hash its header names.
[[nodiscard]] ExitStatus ProcessFile(const ProgramState &state, UserInterface &ui,
                                     const std::string &path);

enum class RunDirection { ByName, Encrypt, Decrypt };

// What a run may do beyond the file's name. The defaults are the run above: the direction
// by the name, the source opened by its path, the output beside it under a free name.
struct FileRunOptions {
    RunDirection direction = RunDirection::ByName;
    // An open descriptor to read instead of opening path, which then only names the source.
    int sourceDescriptor = -1;
    // The output's exact name; refused before the password when anything has that name.
    std::string outputName;
    // An open descriptor that takes the output as it is made, such as standard output.
    // What it was given cannot be taken back: a failure midway says it is incomplete.
    int outputDescriptor = -1;
};

struct FileRunResult {
    FileRunResult(ExitStatus exitStatus, std::string writtenName = {})
        : status(exitStatus), written(std::move(writtenName)) {}
    ExitStatus status;
    std::string written;  // the new file's name, when one was written
};

[[nodiscard]] FileRunResult ProcessFile(const ProgramState &state, UserInterface &ui,
                                        const std::string &path, const FileRunOptions &options);

// Whether the run decrypts the file at path in that direction.
[[nodiscard]] bool RunDecrypts(const std::string &path, RunDirection direction);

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
