/*
 * Small integer helpers: zero-padded hexadecimal, a range check with a fallback, and an increment
 * that refuses to overflow.
 */
#include "routines/NumberRoutines.h"

#include <cstdio>
#include <limits>

namespace nachtwache {

std::string HexPadded(std::int32_t value, std::int32_t width) {
    // Nine bytes hold the longest result, FFFFFFFF, plus its terminator.
    char digits[9];
    const int length =
        std::snprintf(digits, sizeof digits, "%X", static_cast<std::uint32_t>(value));
    // Width 4 with value 255 ("FF") adds two zeros, giving "00FF". A zero or negative width adds
    // none.
    const std::size_t padding = width > length ? static_cast<std::size_t>(width - length) : 0;
    return std::string(padding, '0') + digits;
}

std::int32_t InRangeOrDefault(std::int32_t value, std::int32_t minimum, std::int32_t maximum,
                              std::int32_t fallback) {
    return minimum <= value && value <= maximum ? value : fallback;
}

bool Increment(std::int32_t &counter) {
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    ++counter;
    return true;
}

}  // namespace nachtwache
