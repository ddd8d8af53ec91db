// CryptMod: the cipher engine, RC4 keyed from a hash of the password.
#include "crypt/CryptMod.h"

#include "crypt/Windows1252.h"

namespace nachtwache {

namespace {

// The password's Windows-1252 bytes are all the key depends on, besides the hash.
void HashPassword(crypto::HashObject &hash, std::span<const std::uint8_t> passwordBytes) {
    hash.update(passwordBytes);
}

Bytes TransformText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                    std::u16string_view password) {
    auto key = PrepareCipherKey(algorithmId, cipherAlgorithm, password);
    if (!key) {
        return {};
    }
    key->transform(data);
    return data;
}

}  // namespace

std::uint32_t HashServiceId(std::int16_t algorithmId) {
    switch (algorithmId) {
        case AlgorithmMd2:
            return crypto::CALG_MD2;
        case AlgorithmMd5:
            return crypto::CALG_MD5;
        case AlgorithmSha1:
            return crypto::CALG_SHA1;
        default:
            return 0;
    }
}

// Acquire, hash, derive; every handle is released when it leaves this scope.
std::optional<crypto::CipherKey> PrepareCipherKey(std::int16_t algorithmId,
                                                  std::int32_t cipherAlgorithm,
                                                  std::span<const std::uint8_t> passwordBytes) {
    const auto provider = crypto::AcquireProvider();
    if (!provider) {
        return std::nullopt;
    }
    auto hash = crypto::CreateHashObject(*provider, HashServiceId(algorithmId));
    if (!hash) {
        return std::nullopt;
    }
    HashPassword(*hash, passwordBytes);
    return crypto::DeriveCipherKey(*provider, *hash, cipherAlgorithm);
}

std::optional<crypto::CipherKey> PrepareCipherKey(std::int16_t algorithmId,
                                                  std::int32_t cipherAlgorithm,
                                                  std::u16string_view password) {
    const SecretBytes passwordBytes = EncodeWindows1252Secret(password);
    return PrepareCipherKey(algorithmId, cipherAlgorithm, passwordBytes.bytes());
}

Bytes EncryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password) {
    return TransformText(algorithmId, cipherAlgorithm, std::move(data), password);
}

// RC4 is its own inverse.
Bytes DecryptText(std::int16_t algorithmId, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password) {
    return TransformText(algorithmId, cipherAlgorithm, std::move(data), password);
}

}  // namespace nachtwache
