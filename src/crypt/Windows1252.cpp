/*
 * Converts between UTF-16 units and Windows-1252 bytes using a 32-entry table for bytes 0x80 to
 * 0x9F. Every other unit up to 0xFF is its own byte. Password encoding and the list of unmappable
 * characters both go through Windows1252Byte, so they always agree on which units become "?".
 */
#include "crypt/Windows1252.h"

#include <algorithm>
#include <array>

namespace nachtwache {

namespace {

constexpr std::uint8_t Unmappable = '?';
constexpr std::uint8_t FirstSpecialByte = 0x80;
constexpr std::uint8_t LastSpecialByte = 0x9F;

// 0x80 to 0x9F; zero marks the bytes the code page leaves open.
constexpr std::array<char16_t, 32> SpecialCharacters = {
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};

bool IsSpecialByte(std::uint32_t value) {
    return value >= FirstSpecialByte && value <= LastSpecialByte;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// A unit up to 0xFF is its own byte unless it falls in 0x80 to 0x9F where the table holds another
// character. Such units, like U+0080, have no byte. Anything else is searched for in the table:
// U+20AC is at index 0, so it becomes 0x80. Surrogates are never in the table, so they come out
// empty.
std::optional<std::uint8_t> Windows1252Byte(char16_t unit) {
    if (unit <= 0xFF && (!IsSpecialByte(unit) || SpecialCharacters[unit - FirstSpecialByte] == 0)) {
        return static_cast<std::uint8_t>(unit);
    }
    const auto found = std::find(SpecialCharacters.begin(), SpecialCharacters.end(), unit);
    if (found == SpecialCharacters.end()) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(FirstSpecialByte + (found - SpecialCharacters.begin()));
}

char16_t DecodeWindows1252(std::uint8_t byte) {
    if (IsSpecialByte(byte) && SpecialCharacters[byte - FirstSpecialByte] != 0) {
        return SpecialCharacters[byte - FirstSpecialByte];
    }
    return byte;
}

SecretBytes EncodeWindows1252Secret(std::u16string_view text) {
    // The output has one byte per unit, so each half of a surrogate pair becomes its own "?".
    SecretBytes secret(text.size());
    std::transform(text.begin(), text.end(), secret.bytes().begin(),
                   [](char16_t unit) { return Windows1252Byte(unit).value_or(Unmappable); });
    return secret;
}

std::u16string UnmappableWindows1252(std::u16string_view text) {
    std::u16string unmappable;
    // The index advances by one unit, or by two for a pair.
    for (std::size_t index = 0; index < text.size();) {
        // A character beyond the 16-bit plane is two units; name it whole.
        const bool pair = index + 1 < text.size() && IsHighSurrogate(text[index]) &&
                          IsLowSurrogate(text[index + 1]);
        const std::u16string_view character = text.substr(index, pair ? 2 : 1);
        index += character.size();
        // A pair is always unmappable because the table holds no surrogate. A character already
        // listed is not added again.
        if ((pair || !Windows1252Byte(character[0])) &&
            std::u16string_view(unmappable).find(character) == std::u16string_view::npos) {
            unmappable += character;
        }
    }
    return unmappable;
}

}  // namespace nachtwache
