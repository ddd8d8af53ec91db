#pragma once

// What a call of nachtwache-cli asks for, read from its arguments.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "run/Module1.h"

namespace nachtwache::cli {

inline constexpr char ProgramName[] = "nachtwache-cli";
// The name that stands for standard input as a file and for standard output after -o.
inline constexpr char StandardStream[] = "-";

// Where a password comes from when it is not typed: a file's or a descriptor's first line.
struct PasswordSource {
    std::optional<std::string> file;
    std::optional<int> descriptor;

    [[nodiscard]] bool given() const { return file || descriptor; }
};

struct CliRequest {
    // Convert and Test as well as the run's own; never ByName with either.
    RunDirection direction = RunDirection::ByName;
    // Empty: the desktop program's stored choice, else argon2id. Converting: argon2id unless
    // --hash says.
    std::optional<Algorithm> algorithm;
    std::optional<std::string> output;  // -o; "-" is standard output
    PasswordSource password;
    PasswordSource newPassword;  // converting: the new containers' password
    int jobs = 0;                // 0: one per processor
    bool quiet = false;
    bool force = false;              // decrypt even where the password seems wrong
    bool info = false;               // describe each file instead of running it
    std::vector<std::string> files;  // native bytes, exactly as given
};

enum class CliAction { Run, ShowInfo, ShowHelp, ShowVersion, Refuse };

struct ParsedCommandLine {
    CliAction action = CliAction::Refuse;
    CliRequest request;
    QString error;  // for Refuse, in German
};

// arguments are the program's arguments without its name, each byte as one Latin-1
// character (ArgumentsOf), so that names that are no valid UTF-8 pass unchanged.
[[nodiscard]] ParsedCommandLine ParseCommandLine(const QStringList &arguments);
[[nodiscard]] QStringList ArgumentsOf(int argc, char **argv);

[[nodiscard]] QString HelpText();
[[nodiscard]] QString VersionText();

}  // namespace nachtwache::cli
