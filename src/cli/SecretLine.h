#pragma once

// One line of a password from a descriptor: a file, a pipe or the terminal.

#include "crypt/SecretBytes.h"

namespace nachtwache::cli {

enum class LineOutcome {
    Line,          // a line, possibly empty, without its line end
    NothingThere,  // the end came before a single byte
    Interrupted,   // the wake descriptor became readable
    Failed,        // errorNumber says why
};

struct SecretLine {
    LineOutcome outcome = LineOutcome::Failed;
    SecretBytes bytes;
    int errorNumber = 0;
};

// Reads up to the first line feed, byte by byte so that nothing after it is taken from a
// descriptor that others read on; "\r\n" counts as the line end too. Stops early when
// wakeFd (if not -1) becomes readable. Every buffer it used is wiped.
[[nodiscard]] SecretLine ReadSecretLine(int fd, int wakeFd = -1);

}  // namespace nachtwache::cli
