#pragma once

// What a file says about itself as a container without a password: its format, its
// method, and how long its plain text is. Read from the first bytes and the length alone.

#include <cstdint>
#include <optional>
#include <string>

#include "formats/ContainerHead.h"
#include "run/Refusal.h"

namespace nachtwache {

// A named file, refused with the file run's reasons when it is none (missing, a folder, ...).
[[nodiscard]] Outcome<ContainerInfo> DescribeFile(const std::string &path);
// What an open descriptor (standard input) gives from where it stands. A pipe is read no
// further than its first 64 KiB: its length is known when it ends within them. `name` is
// for the refusal.
[[nodiscard]] Outcome<ContainerInfo> DescribeDescriptor(int fd, const std::string &name);

}  // namespace nachtwache
