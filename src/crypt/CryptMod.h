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

#include "crypt/Algorithm.h"
#include "crypt/Bytes.h"
#include "crypt/CryptoService.h"

namespace nachtwache {

// The service's hash identifier for a hash; 0 for Argon2id and any value but the three.
[[nodiscard]] std::uint32_t HashServiceId(Algorithm algorithm);

// The keyed stream that EncryptText and DecryptText run over the whole content; callers
// that work in chunks use it directly. Empty when the service cannot build the key.
[[nodiscard]] std::optional<crypto::CipherKey> PrepareCipherKey(
    Algorithm algorithm, std::int32_t cipherAlgorithm, std::span<const std::uint8_t> passwordBytes);
// The same from the password's characters, each unit through Windows-1252 ("?" where it
// has no byte).
[[nodiscard]] std::optional<crypto::CipherKey> PrepareCipherKey(Algorithm algorithm,
                                                                std::int32_t cipherAlgorithm,
                                                                std::u16string_view password);

// Both transform their data in place and hand it back; empty when the key cannot be built.
[[nodiscard]] Bytes EncryptText(Algorithm algorithm, std::int32_t cipherAlgorithm, Bytes data,
                                std::u16string_view password);
[[nodiscard]] Bytes DecryptText(Algorithm algorithm, std::int32_t cipherAlgorithm, Bytes data,
                                std::u16string_view password);

}  // namespace nachtwache
