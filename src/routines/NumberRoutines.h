#pragma once

#include <cstdint>
#include <string>

namespace nachtwache {

// Upper-case hexadecimal of value (negative values in their 32-bit two's complement),
// left-padded with "0" to width characters; a longer text is never cut.
std::string HexPadded(std::int32_t value, std::int32_t width);

std::int32_t InRangeOrDefault(std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t fallback);

// Adds 1; false, with counter unchanged, when it already holds the largest value.
[[nodiscard]] bool Increment(std::int32_t &counter);

}  // namespace nachtwache
