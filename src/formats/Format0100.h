#pragma once

// The container: a 24-byte ASCII header, then the RC4 output of the whole plain file.
//
//   offset  0, 16 bytes  "NACHTWACHE_by_QX"
//   offset 16,  4 bytes  format version, "0100"
//   offset 20,  4 bytes  algorithm id in hexadecimal, "0001" MD2, "0002" MD5, "0003" SHA-1
//   offset 24, the rest  payload, as long as the plain file
//
// No length, salt, check value or name is stored.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "crypt/Algorithm.h"
#include "crypt/CryptoService.h"
#include "formats/ChunkStream.h"
#include "formats/ContainerFormat.h"

namespace nachtwache {

inline constexpr std::string_view ContainerMagic = "NACHTWACHE_by_QX";
inline constexpr std::string_view ContainerExtension = ".nachtwache";
inline constexpr std::int32_t ContainerFormatVersion = 256;
inline constexpr std::size_t ContainerHeaderLength = 24;

// The head, field by field in the order stored; ASCII, no terminators.
struct OriginalHead {
    std::array<char, 16> magic{};     // "NACHTWACHE_by_QX"
    std::array<char, 4> version{};    // "0100"
    std::array<char, 4> algorithm{};  // hexadecimal: "0001" MD2, "0002" MD5, "0003" SHA-1

    [[nodiscard]] std::string_view field(const std::array<char, 4> &of) const {
        return {of.data(), of.size()};
    }
    [[nodiscard]] static OriginalHead FromBytes(std::span<const std::uint8_t> stored);
};
static_assert(sizeof(OriginalHead) == ContainerHeaderLength);

std::string ContainerHeader(Algorithm algorithm);

// Whether the first bytes are the magic and the version "0200" of the strong container;
// its own reader checks the rest.
[[nodiscard]] bool StartsAsStrongContainer(std::span<const std::uint8_t> data);

// Whether the first 24 bytes are a container's of either format.
[[nodiscard]] bool StartsAsContainer(std::span<const std::uint8_t> data);

// The reader's checks, in the order they are made; the first that fails decides.
enum class HeaderCheck { Valid, TooShort, WrongMagic, WrongVersion, UnknownAlgorithm };

struct HeaderReading {
    HeaderCheck check = HeaderCheck::TooShort;
    Algorithm algorithm{};  // the field's value, also when it names no hash
};

[[nodiscard]] HeaderReading ReadContainerHeader(std::span<const std::uint8_t> data);

// Reads hexadecimal digits of either case from the start and stops at the first other
// character ("2zzz" is 2, "" is 0); 8000 to FFFF are negative, as a 16-bit literal.
std::int16_t ReadHexField(std::string_view field);

// Whether the last 11 characters are ".nachtwache" in any letter case.
bool IsContainerName(const std::string &path);
// The container's path without its last 11 characters, whatever their case.
std::string PlainNameOf(const std::string &containerPath);
std::string ContainerNameOf(const std::string &plainPath);

// A format 0100 container's format: read, with the algorithm its head names, or to be made.
class OriginalFormat final : public ContainerFormat {
public:
    explicit OriginalFormat(Algorithm algorithm) : algorithm_(algorithm) {}
    FormatTraits traits() const override { return Format0100Traits; }
    Algorithm algorithm() const override { return algorithm_; }
    std::string header() const override { return ContainerHeader(algorithm_); }
    std::uint64_t containerLength(std::uint64_t plainLength) const override {
        return ContainerHeaderLength + plainLength;
    }
    std::optional<std::uint64_t> plainLength(std::uint64_t payloadLength) const override {
        return payloadLength;
    }
    ChunkShape openingShape() const override;
    ChunkShape sealingShape() const override;
    DerivedKey deriveKey(const SecretBytes &passwordBytes) const override;
    std::uint32_t keyMemoryMiB() const override { return 0; }

private:
    Algorithm algorithm_;
};

// RC4 over chunks of TransferChunkSize, in place.
[[nodiscard]] ChunkShape StreamShape();
[[nodiscard]] ChunkStep StreamStep(crypto::CipherKey &key);

}  // namespace nachtwache
