#pragma once

#include <cstdint>
#include <vector>

namespace nachtwache {

// File contents and cipher data travel as raw bytes, never as converted text.
using Bytes = std::vector<std::uint8_t>;

}  // namespace nachtwache
