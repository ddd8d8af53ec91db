#include "crypt/CryptMod.h"

#include <string.h>

#include "crypt/Windows1252.h"

namespace nachtwache {

namespace {

void HashPassword(crypto::HashObject &hash, std::u16string_view password) {
    Bytes passwordBytes = EncodeWindows1252(password);
    hash.update(passwordBytes);
    if (!passwordBytes.empty()) {
        explicit_bzero(passwordBytes.data(), passwordBytes.size());
    }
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
                                                  std::u16string_view password) {
    const auto provider = crypto::AcquireProvider();
    if (!provider) {
        return std::nullopt;
    }
    auto hash = crypto::CreateHashObject(*provider, HashServiceId(algorithmId));
    if (!hash) {
        return std::nullopt;
    }
    HashPassword(*hash, password);
    return crypto::DeriveCipherKey(*provider, *hash, cipherAlgorithm);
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
