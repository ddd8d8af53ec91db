#pragma once

// What the desktop program was started for, from its arguments alone. The arguments are
// file names; only a few exact words are read as more, and only where a file manager or
// a person cannot have meant a file by them.

#include <functional>
#include <string>
#include <vector>

namespace nachtwache {

enum class StartKind {
    MainWindow,    // no file
    FileRun,       // one file: encrypt or decrypt it
    Convert,       // --convert FILE: into a strong container under the same name
    Test,          // --test FILE: read the container to its end
    Help,          // --help, when no file has that name
    Version,       // --version, likewise
    TooManyFiles,  // anything else: the one-file message
};

struct StartRequest {
    StartKind kind = StartKind::MainWindow;
    std::string path;  // byte for byte as given; empty without a file
    bool operator==(const StartRequest &) const = default;
};

// nameTaken: whether the working folder holds anything under that name, so that
// "nachtwache --help" still opens a file named "--help".
[[nodiscard]] StartRequest ClassifyStart(const std::vector<std::string> &arguments,
                                         const std::function<bool(const std::string &)> &nameTaken);

// Whether anything (a file, a folder, a dangling link) has this name.
[[nodiscard]] bool NameTaken(const std::string &name);

}  // namespace nachtwache
