#pragma once

// A small cryptographic service that derives keys the way the original platform's
// "Microsoft Base Cryptographic Provider v1.0" does with flags 0, so that containers stay
// exchangeable: RC4 keyed with the first 5 bytes of the password hash followed by 11 zero
// bytes of salt.
//
// The hashes come from Nettle. RC4 comes from OpenSSL's libcrypto, whose assembly is the
// fastest at hand, through a library context of our own with its "legacy" provider; where
// that provider cannot be loaded, Nettle's RC4 gives the same bytes a little slower.
//
// Every object wipes its secret state when it goes; none can be copied. The libraries'
// types stay inside the service.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "crypt/SecretBytes.h"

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
    struct State;
    friend std::optional<HashObject> CreateHashObject(const Provider &, std::uint32_t);
    explicit HashObject(SecretBytes storage);
    State &state();
    SecretBytes storage_;  // holds the State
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
    // The stream at its current position, without deriving the key again: what one copy
    // transforms, the other still can. Empty when the library cannot copy its state.
    [[nodiscard]] std::optional<CipherKey> clone() const;

private:
    struct State;
    friend std::optional<CipherKey> DeriveCipherKey(const Provider &, HashObject &, std::int32_t);
    explicit CipherKey(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Empty for any cipher other than CALG_RC4.
std::optional<CipherKey> DeriveCipherKey(const Provider &provider, HashObject &hash,
                                         std::int32_t cipherAlgorithm);

// Which library's RC4 the keys of this process use; decided once, at the first use.
enum class Rc4Backend { OpenSsl, Nettle };
Rc4Backend ActiveRc4Backend();

}  // namespace nachtwache::crypto
