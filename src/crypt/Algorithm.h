#pragma once

// How a password becomes a container's key: one of the three hashes that key format
// 0100's RC4, or Argon2id, which makes the strong container of format 0200. The numbers
// are those the settings store and format 0100's algorithm field hold.

#include <cstdint>

namespace nachtwache {

enum class Algorithm : std::int16_t { Md2 = 1, Md5 = 2, Sha1 = 3, Argon2id = 4 };

// Whether it keys format 0100's RC4.
[[nodiscard]] constexpr bool IsHash(Algorithm algorithm) {
    return algorithm == Algorithm::Md2 || algorithm == Algorithm::Md5 ||
           algorithm == Algorithm::Sha1;
}

}  // namespace nachtwache
