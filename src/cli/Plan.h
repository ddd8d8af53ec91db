#pragma once

// The files of a call as runs: each with its options, its size for the progress display,
// and what the call as a whole needs of the password and the standard streams.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "cli/CommandLine.h"
#include "run/Module1.h"
#include "run/PasswordRule.h"

namespace nachtwache::cli {

struct FileJob {
    JobRequest request;
    std::uint64_t size = 0;  // as far as known beforehand
};

struct StandardStreams {
    bool inputIsTerminal = false;
    bool outputIsTerminal = false;
};

struct Plan {
    std::vector<FileJob> jobs;
    RunDirection direction = RunDirection::ByName;  // as the call asked
    bool encrypts = false;
    bool decrypts = false;
    std::optional<std::uint64_t> bytesTotal;  // empty when a source has no size
    QString error;                            // the call is refused when set
};

[[nodiscard]] Plan MakePlan(const CliRequest &request, const StandardStreams &streams);

// New containers need the password typed twice: it serves every file of the call. Those of
// the strong container (Argon2id) take any character.
[[nodiscard]] PasswordPurpose PurposeOf(const Plan &plan, Algorithm algorithm = Algorithm::Md2);
[[nodiscard]] QString PromptOf(const Plan &plan);
[[nodiscard]] QString DecryptingPrompt();
// Converting: the new containers' password, typed twice after the current one.
[[nodiscard]] PasswordPurpose NewPasswordPurpose(Algorithm algorithm);
[[nodiscard]] QString NewPasswordPrompt();
[[nodiscard]] int FilesToEncrypt(const Plan &plan);

}  // namespace nachtwache::cli
