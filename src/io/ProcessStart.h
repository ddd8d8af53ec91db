#pragma once

// What both programs do first in main, before Qt or anything else opens a descriptor: a
// program started with standard input, output or error closed would otherwise open its
// own files there, and then read a file of its own for "-" or write its messages into a
// container.

#include <span>

namespace nachtwache {

// Notes which descriptors are open (0 to 1023, and those in alsoNote), puts /dev/null
// where 0, 1 or 2 is closed, and keeps passwords and keys out of core dumps for the
// whole life of the process: no core file, and no reading of its memory by other
// processes of the same user.
void PrepareProcess(std::span<const int> alsoNote = {});

// Whether fd was open when PrepareProcess ran; false for what it did not note. Without
// PrepareProcess (the libraries used by a test), whether it is open now.
[[nodiscard]] bool OpenAtStart(int fd);

}  // namespace nachtwache
