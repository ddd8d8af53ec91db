#pragma once

// --info: what each file of the call is, without a password and without a terminal.

#include <ostream>

#include "cli/Plan.h"

namespace nachtwache::cli {

// Writes a line per file to `out` (InfoLine) or its refusal to `err`, in the order given,
// and answers the call's status: done only when every file is a container. Stops after the
// file during which a signal came.
[[nodiscard]] int DescribeFiles(const Plan &plan, std::ostream &out, std::ostream &err);

}  // namespace nachtwache::cli
