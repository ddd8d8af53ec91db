#pragma once

// One line of a password from a descriptor: a file, a pipe or the terminal.

#include <functional>

#include "crypt/SecretBytes.h"

namespace nachtwache::cli {

enum class LineOutcome {
    Line,          // a line, possibly empty, without its line end
    NothingThere,  // the end came before a single byte
    Interrupted,   // stopped, before a line came
    Failed,        // errorNumber says why
};

struct SecretLine {
    LineOutcome outcome = LineOutcome::Failed;
    SecretBytes bytes;
    int errorNumber = 0;
};

// Reads up to the first line feed, byte by byte so that nothing after it is taken from a
// descriptor that others read on; "\r\n" counts as the line end too. While it waits,
// stopped (if given) is asked a few times a second; the reading ends when it says so.
// Every buffer it used is wiped.
[[nodiscard]] SecretLine ReadSecretLine(int fd, const std::function<bool()> &stopped = {});

// The stop for reading at the user's pace: Ctrl-C and the other signals the run notes.
[[nodiscard]] bool InterruptionNoted();

}  // namespace nachtwache::cli
