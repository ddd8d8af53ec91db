// CryptMod: the cipher engine, RC4 keyed from a hash of the password.
#pragma once

// The cipher engine: the password-keyed RC4 transform of a whole file's content.
// The key depends on nothing but the password's Windows-1252 bytes and the hash, so the
// same password and algorithm always give the same keystream; there is no salt and no
// check value. Failures give empty results, as empty data does.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "crypt/Bytes.h"
#include "crypt/CryptoService.h"

namespace nachtwache {

// Algorithm ids as the container's algorithm field and the settings store hold them.
inline constexpr std::int16_t AlgorithmMd2 = 1;
inline constexpr std::int16_t AlgorithmMd5 = 2;
inline constexpr std::int16_t AlgorithmSha1 = 3;

// The service's hash identifier for an algorithm id; 0 for any id but 1, 2 and 3.
[[nodiscard]] std::uint32_t HashServiceId(std::int16_t algorithmId);

// The keyed stream that EncryptText and DecryptText run over the whole content; callers
// that work in chunks use it directly. Empty when the service cannot build the key.
[[nodiscard]] std::optional<crypto::CipherKey> PrepareCipherKey(
    std::int16_t algorithmId, std::int32_t cipherAlgorithm,
    std::span<const std::uint8_t> passwordBytes);
// The same from the password's characters, each unit through Windows-1252 ("?" where it
// has no byte).
[[nodiscard]] std::optional<crypto::CipherKey> PrepareCipherKey(std::int16_t algorithmId,
                                                                std::int32_t cipherAlgorithm,
                                                                std::u16string_view password);

// Both transform their data in place and hand it back; empty when the key cannot be built.
[[nodiscard]] Bytes EncryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                                std::u16string_view password);
[[nodiscard]] Bytes DecryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                                std::u16string_view password);

}  // namespace nachtwache
