#pragma once

// A small cryptographic service over Nettle that derives keys the way the original
// platform's "Microsoft Base Cryptographic Provider v1.0" does with flags 0, so that
// containers stay exchangeable: RC4 keyed with the first 5 bytes of the password hash
// followed by 11 zero bytes of salt.
//
// Every object wipes its secret state when it goes; none can be copied.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include <nettle/arcfour.h>
#include <nettle/md2.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

namespace nachtwache::crypto {

// The platform's algorithm identifiers.
inline constexpr std::uint32_t CALG_MD2 = 0x8001;
inline constexpr std::uint32_t CALG_MD5 = 0x8003;
inline constexpr std::uint32_t CALG_SHA1 = 0x8004;
inline constexpr std::int32_t CALG_RC4 = 0x6801;

// Holds no resource of its own; it stands for an opened service so that the engine's
// steps keep their shape and a later service with real handles slots in.
class Provider {};

std::optional<Provider> AcquireProvider();

class HashObject {
public:
    HashObject(HashObject &&other) noexcept;
    HashObject &operator=(HashObject &&) = delete;
    HashObject(const HashObject &) = delete;
    ~HashObject();

    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything fed so far; at most 20 bytes (SHA-1).
    std::size_t digest(std::span<std::uint8_t, 20> out);

private:
    friend std::optional<HashObject> CreateHashObject(const Provider &, std::uint32_t);
    using State = std::variant<md2_ctx, md5_ctx, sha1_ctx>;
    explicit HashObject(State state) : state_(state) {}
    State state_;
};

// Empty for any identifier other than CALG_MD2, CALG_MD5 and CALG_SHA1.
std::optional<HashObject> CreateHashObject(const Provider &provider, std::uint32_t hashAlgorithm);

// A keyed RC4 stream. Transforming chunks in order gives the same bytes as transforming
// their concatenation at once, in either direction.
class CipherKey {
public:
    CipherKey(CipherKey &&other) noexcept;
    CipherKey &operator=(CipherKey &&) = delete;
    CipherKey(const CipherKey &) = delete;
    ~CipherKey();

    void transform(std::span<std::uint8_t> bytes);

private:
    friend std::optional<CipherKey> DeriveCipherKey(const Provider &, HashObject &, std::int32_t);
    CipherKey() = default;
    arcfour_ctx state_{};
};

// Empty for any cipher other than CALG_RC4.
std::optional<CipherKey> DeriveCipherKey(const Provider &provider, HashObject &hash,
                                         std::int32_t cipherAlgorithm);

}  // namespace nachtwache::crypto
