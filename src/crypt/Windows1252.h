#pragma once

// Windows-1252, the code page through which the original program turned passwords into
// bytes: one byte per UTF-16 unit. Our own table, so that no key ever depends on which
// conversion modules the system has.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypt/Bytes.h"
#include "crypt/SecretBytes.h"

namespace nachtwache {

// The byte for one UTF-16 unit; empty where the code page has none.
std::optional<std::uint8_t> Windows1252Byte(char16_t unit);

// The character a byte stands for. The five bytes the code page leaves open stand for the
// control characters of the same number, as on Windows, so every byte round trips.
char16_t DecodeWindows1252(std::uint8_t byte);

// A unit that the code page cannot hold becomes "?", as it did in the original program.
SecretBytes EncodeWindows1252Secret(std::u16string_view text);

// The distinct units of text that the code page cannot hold, in the order they appear.
std::u16string UnmappableWindows1252(std::u16string_view text);

}  // namespace nachtwache
