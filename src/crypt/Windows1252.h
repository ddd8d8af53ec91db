#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "crypt/Bytes.h"

namespace nachtwache {

// One byte per UTF-16 code unit, as the original program's 8-bit conversion gave them;
// a unit that Windows-1252 cannot hold becomes "?".
Bytes EncodeWindows1252(std::u16string_view text);

// The character a Windows-1252 byte stands for; U+FFFD where the code page leaves it
// undefined.
char16_t DecodeWindows1252(std::uint8_t byte);

}  // namespace nachtwache
