#include "crypt/Windows1252.h"

#include <iconv.h>

#include <array>
#include <span>

namespace nachtwache {

namespace {

constexpr std::uint8_t Unmappable = '?';

class Converter {
public:
    Converter(const char *to, const char *from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (usable()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool usable() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one unit; false when the target code page has no character for it.
    bool convert(std::span<const char> in, std::span<char> out, std::size_t &written) {
        auto *inPointer = const_cast<char *>(in.data());
        std::size_t inLeft = in.size();
        char *outPointer = out.data();
        std::size_t outLeft = out.size();
        const bool converted = iconv(handle_, &inPointer, &inLeft, &outPointer, &outLeft) !=
                                   static_cast<std::size_t>(-1) &&
                               inLeft == 0;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        written = out.size() - outLeft;
        return converted;
    }

private:
    iconv_t handle_;
};

}  // namespace

Bytes EncodeWindows1252(std::u16string_view text) {
    Converter converter("WINDOWS-1252", "UTF-16LE");
    Bytes bytes;
    bytes.reserve(text.size());
    for (const char16_t unit : text) {
        const std::array<char, 2> in{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        std::array<char, 4> out{};
        std::size_t written = 0;
        const bool single =
            converter.usable() && converter.convert(in, out, written) && written == 1;
        bytes.push_back(single ? static_cast<std::uint8_t>(out[0]) : Unmappable);
    }
    return bytes;
}

char16_t DecodeWindows1252(std::uint8_t byte) {
    Converter converter("UTF-16LE", "WINDOWS-1252");
    const std::array<char, 1> in{static_cast<char>(byte)};
    std::array<char, 4> out{};
    std::size_t written = 0;
    if (!converter.usable() || !converter.convert(in, out, written) || written != 2) {
        return u'\uFFFD';
    }
    return static_cast<char16_t>(static_cast<std::uint8_t>(out[0]) |
                                 static_cast<std::uint8_t>(out[1]) << 8);
}

}  // namespace nachtwache
