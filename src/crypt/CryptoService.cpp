#include "crypt/CryptoService.h"

#include <nettle/arcfour.h>
#include <nettle/md2.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#include <variant>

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
using Rc4Key = std::array<std::uint8_t, Rc4KeyLength>;

// OpenSSL keeps RC4 in its "legacy" provider, which nothing loads by default. A library
// context of our own loads it without changing the process's defaults or reading the
// system's OpenSSL configuration. It is freed at exit, before OpenSSL's own cleanup.
class OpenSslRc4Library {
public:
    OpenSslRc4Library() {
        // Registers OpenSSL's exit handler before ours, so that ours runs first.
        OPENSSL_init_crypto(0, nullptr);
        context_ = OSSL_LIB_CTX_new();
        legacy_ = context_ != nullptr ? OSSL_PROVIDER_load(context_, "legacy") : nullptr;
        rc4_ = legacy_ != nullptr ? EVP_CIPHER_fetch(context_, "RC4", nullptr) : nullptr;
        if (rc4_ != nullptr && EVP_CIPHER_get_key_length(rc4_) != Rc4KeyLength) {
            EVP_CIPHER_free(rc4_);
            rc4_ = nullptr;
        }
        // A missing provider is no error for us: Nettle takes over.
        ERR_clear_error();
    }
    ~OpenSslRc4Library() {
        EVP_CIPHER_free(rc4_);
        if (legacy_ != nullptr) {
            OSSL_PROVIDER_unload(legacy_);
        }
        OSSL_LIB_CTX_free(context_);
    }
    OpenSslRc4Library(const OpenSslRc4Library &) = delete;
    OpenSslRc4Library &operator=(const OpenSslRc4Library &) = delete;

    const EVP_CIPHER *rc4() const { return rc4_; }

private:
    OSSL_LIB_CTX *context_ = nullptr;
    OSSL_PROVIDER *legacy_ = nullptr;
    EVP_CIPHER *rc4_ = nullptr;
};

// Null where the legacy provider cannot be loaded.
const EVP_CIPHER *OpenSslRc4() {
    static const OpenSslRc4Library library;
    return library.rc4();
}

// Null when OpenSSL cannot key the cipher.
EVP_CIPHER_CTX *KeyedOpenSslRc4(const Rc4Key &key) {
    const EVP_CIPHER *rc4 = OpenSslRc4();
    if (rc4 == nullptr) {
        return nullptr;
    }
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    if (context != nullptr &&
        EVP_CipherInit_ex2(context, rc4, key.data(), nullptr, 1, nullptr) == 1) {
        return context;
    }
    EVP_CIPHER_CTX_free(context);
    ERR_clear_error();
    return nullptr;
}

// EVP counts bytes in int.
constexpr std::size_t LargestOpenSslPiece = std::size_t{1} << 30;

void TransformWithOpenSsl(EVP_CIPHER_CTX *context, std::span<std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), LargestOpenSslPiece);
        int written = 0;
        if (EVP_CipherUpdate(context, bytes.data(), &written, bytes.data(),
                             static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(written) != piece) {
            // A keyed RC4 context cannot fail; if it ever did, going on would write
            // plain text where cipher text belongs.
            std::abort();
        }
        bytes = bytes.subspan(piece);
    }
}

}  // namespace

std::optional<Provider> AcquireProvider() {
    return Provider{};
}

// Nettle's context holds the password's bytes in its block buffer until the digest: it
// lives in secret pages, and the pages wipe it when the hash object goes. Plain data, it
// needs no destructor.
struct HashObject::State {
    using Context = std::variant<md2_ctx, md5_ctx, sha1_ctx>;
    explicit State(const Context &initial) : context(initial) {}

    Context context;
};

HashObject::HashObject(SecretBytes storage) : storage_(std::move(storage)) {}
HashObject::HashObject(HashObject &&other) noexcept = default;
HashObject::~HashObject() = default;

HashObject::State &HashObject::state() {
    return *std::launder(reinterpret_cast<State *>(storage_.bytes().data()));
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
        state().context);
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
        state().context);
}

std::optional<HashObject> CreateHashObject(const Provider &, std::uint32_t hashAlgorithm) {
    HashObject::State::Context context;
    switch (hashAlgorithm) {
        case CALG_MD2:
            md2_init(&context.emplace<md2_ctx>());
            break;
        case CALG_MD5:
            md5_init(&context.emplace<md5_ctx>());
            break;
        case CALG_SHA1:
            sha1_init(&context.emplace<sha1_ctx>());
            break;
        default:
            return std::nullopt;
    }
    SecretBytes storage(sizeof(HashObject::State));
    new (storage.bytes().data()) HashObject::State(context);
    return HashObject(std::move(storage));
}

// OpenSSL's RC4 where its provider is there, else Nettle's; the two give the same bytes.
struct CipherKey::State {
    explicit State(const Rc4Key &key) : openSsl(KeyedOpenSslRc4(key)) {
        if (openSsl == nullptr) {
            arcfour_set_key(&nettle, key.size(), key.data());
        }
    }
    // The same stream at the same position; null openSsl when OpenSSL cannot copy it.
    explicit State(const State *other)
        : openSsl(CopiedContext(other->openSsl)), nettle(other->nettle) {}
    ~State() {
        EVP_CIPHER_CTX_free(openSsl);  // wipes the key schedule too
        Wipe(nettle);
    }
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    static EVP_CIPHER_CTX *CopiedContext(const EVP_CIPHER_CTX *original) {
        if (original == nullptr) {
            return nullptr;
        }
        EVP_CIPHER_CTX *copy = EVP_CIPHER_CTX_new();
        if (copy != nullptr && EVP_CIPHER_CTX_copy(copy, original) == 1) {
            return copy;
        }
        EVP_CIPHER_CTX_free(copy);
        ERR_clear_error();
        return nullptr;
    }

    EVP_CIPHER_CTX *const openSsl;
    arcfour_ctx nettle{};
};

CipherKey::CipherKey(std::unique_ptr<State> state) : state_(std::move(state)) {}
CipherKey::CipherKey(CipherKey &&other) noexcept = default;
CipherKey::~CipherKey() = default;

std::optional<CipherKey> CipherKey::clone() const {
    auto copy = std::make_unique<State>(state_.get());
    if (state_->openSsl != nullptr && copy->openSsl == nullptr) {
        return std::nullopt;
    }
    return CipherKey(std::move(copy));
}

void CipherKey::transform(std::span<std::uint8_t> bytes) {
    if (state_->openSsl != nullptr) {
        TransformWithOpenSsl(state_->openSsl, bytes);
    } else {
        arcfour_crypt(&state_->nettle, bytes.size(), bytes.data(), bytes.data());
    }
}

std::optional<CipherKey> DeriveCipherKey(const Provider &, HashObject &hash,
                                         std::int32_t cipherAlgorithm) {
    if (cipherAlgorithm != CALG_RC4) {
        return std::nullopt;
    }
    std::array<std::uint8_t, SHA1_DIGEST_SIZE> hashValue{};
    hash.digest(hashValue);
    Rc4Key key{};
    std::copy_n(hashValue.begin(), KeyBytesFromHash, key.begin());
    CipherKey cipherKey(std::make_unique<CipherKey::State>(key));
    Wipe(hashValue);
    Wipe(key);
    return cipherKey;
}

Rc4Backend ActiveRc4Backend() {
    return OpenSslRc4() != nullptr ? Rc4Backend::OpenSsl : Rc4Backend::Nettle;
}

}  // namespace nachtwache::crypto
