#pragma once

// The cipher engine: the password-keyed RC4 transform of a whole file's content.
// The key depends on nothing but the password's Windows-1252 bytes and the hash, so the
// same password and algorithm always give the same keystream; there is no salt and no
// check value. Failures give empty results, as empty data does.

#include <cstdint>
#include <optional>
#include <string_view>

#include "crypt/Bytes.h"
#include "crypt/CryptoService.h"

namespace nachtwache {

// Algorithm ids as the container's algorithm field and the settings store hold them.
inline constexpr std::int16_t AlgorithmMd2 = 1;
inline constexpr std::int16_t AlgorithmMd5 = 2;
inline constexpr std::int16_t AlgorithmSha1 = 3;

// The service's hash identifier for an algorithm id; 0 for any id but 1, 2 and 3.
std::uint32_t HashServiceId(std::int16_t algorithmId);

// The keyed stream that EncryptText and DecryptText run over the whole content; callers
// that work in chunks use it directly. Empty when the service cannot build the key.
std::optional<crypto::CipherKey> PrepareCipherKey(std::int16_t algorithmId,
                                                  std::int32_t cipherAlgorithm,
                                                  std::u16string_view password);

// Both transform their data in place and hand it back; empty when the key cannot be built.
Bytes EncryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password);
Bytes DecryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password);

}  // namespace nachtwache
