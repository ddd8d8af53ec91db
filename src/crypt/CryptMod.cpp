// CryptMod: the cipher engine, RC4 keyed from a hash of the password.
#include "crypt/CryptMod.h"

#include "crypt/Windows1252.h"

namespace nachtwache {

namespace {

// The password's Windows-1252 bytes are all the key depends on, besides the hash.
void HashPassword(crypto::HashObject &hash, std::span<const std::uint8_t> passwordBytes) {
    hash.update(passwordBytes);
}

Bytes TransformText(Algorithm algorithm, std::int32_t cipherAlgorithm, Bytes data,
                    std::u16string_view password) {
    auto key = PrepareCipherKey(algorithm, cipherAlgorithm, password);
    if (!key) {
        return {};
    }
    key->transform(data);
    return data;
}

}  // namespace

std::uint32_t HashServiceId(Algorithm algorithm) {
    switch (algorithm) {
        case Algorithm::Md2:
            return crypto::CALG_MD2;
        case Algorithm::Md5:
            return crypto::CALG_MD5;
        case Algorithm::Sha1:
            return crypto::CALG_SHA1;
        case Algorithm::Argon2id:
            break;
    }
    return 0;
}

// Acquire, hash, derive; every handle is released when it leaves this scope.
std::optional<crypto::CipherKey> PrepareCipherKey(Algorithm algorithm, std::int32_t cipherAlgorithm,
                                                  std::span<const std::uint8_t> passwordBytes) {
    const auto provider = crypto::AcquireProvider();
    if (!provider) {
        return std::nullopt;
    }
    auto hash = crypto::CreateHashObject(*provider, HashServiceId(algorithm));
    if (!hash) {
        return std::nullopt;
    }
    HashPassword(*hash, passwordBytes);
    return crypto::DeriveCipherKey(*provider, *hash, cipherAlgorithm);
}

std::optional<crypto::CipherKey> PrepareCipherKey(Algorithm algorithm, std::int32_t cipherAlgorithm,
                                                  std::u16string_view password) {
    const SecretBytes passwordBytes = EncodeWindows1252Secret(password);
    return PrepareCipherKey(algorithm, cipherAlgorithm, passwordBytes.bytes());
}

Bytes EncryptText(Algorithm algorithm, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password) {
    return TransformText(algorithm, cipherAlgorithm, std::move(data), password);
}

// RC4 is its own inverse.
Bytes DecryptText(Algorithm algorithm, std::int32_t cipherAlgorithm, Bytes data,
                  std::u16string_view password) {
    return TransformText(algorithm, cipherAlgorithm, std::move(data), password);
}

}  // namespace nachtwache
