#include "crypt/CryptoService.h"

#include <string.h>

#include <algorithm>
#include <array>

namespace nachtwache::crypto {

namespace {

template <typename T>
void Wipe(T &secret) {
    explicit_bzero(&secret, sizeof secret);
}

// With flags 0 the base provider keeps 40 bits of the hash and pads the RC4 key with
// 11 zero bytes of salt.
constexpr std::size_t KeyBytesFromHash = 5;
constexpr std::size_t Rc4KeyLength = 16;

}  // namespace

std::optional<Provider> AcquireProvider() {
    return Provider{};
}

HashObject::HashObject(HashObject &&other) noexcept : state_(other.state_) {
    std::visit([](auto &context) { Wipe(context); }, other.state_);
}

HashObject::~HashObject() {
    std::visit([](auto &context) { Wipe(context); }, state_);
}

void HashObject::update(std::span<const std::uint8_t> bytes) {
    std::visit(
        [&](auto &context) {
            using Context = std::decay_t<decltype(context)>;
            if constexpr (std::is_same_v<Context, md2_ctx>) {
                md2_update(&context, bytes.size(), bytes.data());
            } else if constexpr (std::is_same_v<Context, md5_ctx>) {
                md5_update(&context, bytes.size(), bytes.data());
            } else {
                sha1_update(&context, bytes.size(), bytes.data());
            }
        },
        state_);
}

std::size_t HashObject::digest(std::span<std::uint8_t, 20> out) {
    return std::visit(
        [&](auto &context) -> std::size_t {
            using Context = std::decay_t<decltype(context)>;
            if constexpr (std::is_same_v<Context, md2_ctx>) {
                md2_digest(&context, MD2_DIGEST_SIZE, out.data());
                return MD2_DIGEST_SIZE;
            } else if constexpr (std::is_same_v<Context, md5_ctx>) {
                md5_digest(&context, MD5_DIGEST_SIZE, out.data());
                return MD5_DIGEST_SIZE;
            } else {
                sha1_digest(&context, SHA1_DIGEST_SIZE, out.data());
                return SHA1_DIGEST_SIZE;
            }
        },
        state_);
}

std::optional<HashObject> CreateHashObject(const Provider &, std::uint32_t hashAlgorithm) {
    switch (hashAlgorithm) {
        case CALG_MD2: {
            md2_ctx context;
            md2_init(&context);
            return HashObject(context);
        }
        case CALG_MD5: {
            md5_ctx context;
            md5_init(&context);
            return HashObject(context);
        }
        case CALG_SHA1: {
            sha1_ctx context;
            sha1_init(&context);
            return HashObject(context);
        }
        default:
            return std::nullopt;
    }
}

CipherKey::CipherKey(CipherKey &&other) noexcept : state_(other.state_) {
    Wipe(other.state_);
}

CipherKey::~CipherKey() {
    Wipe(state_);
}

void CipherKey::transform(std::span<std::uint8_t> bytes) {
    arcfour_crypt(&state_, bytes.size(), bytes.data(), bytes.data());
}

std::optional<CipherKey> DeriveCipherKey(const Provider &, HashObject &hash,
                                         std::int32_t cipherAlgorithm) {
    if (cipherAlgorithm != CALG_RC4) {
        return std::nullopt;
    }
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> hashValue{};
    hash.digest(hashValue);
    std::array<std::uint8_t, Rc4KeyLength> key{};
    std::copy_n(hashValue.begin(), KeyBytesFromHash, key.begin());
    CipherKey cipherKey;
    arcfour_set_key(&cipherKey.state_, key.size(), key.data());
    Wipe(hashValue);
    Wipe(key);
    return cipherKey;
}

}  // namespace nachtwache::crypto
