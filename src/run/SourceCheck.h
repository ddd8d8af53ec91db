#pragma once

// Why a name cannot be read as a file, looked at before anything is opened: the same
// refusals for every action of both programs.

#include <optional>
#include <string>

#include "run/Refusal.h"

namespace nachtwache {

// Nothing when path names a regular file that may be opened; else the reason (no name,
// none such, no access, a folder, a FIFO, a device or a socket).
[[nodiscard]] std::optional<Refusal> WhyNoSource(const std::string &path);

}  // namespace nachtwache
