#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace nachtwache {

// A password's bytes. It can be moved but not copied, never reallocates, and wipes its
// bytes before it lets go of them, so that a password leaves no copy behind in the heap.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    ~SecretBytes();

    std::span<std::uint8_t> bytes() { return {data_.get(), size_}; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Sees every buffer right after it was wiped and before it is freed; lets tests prove
    // the wiping without reading freed memory.
    using WipeObserver = void (*)(std::span<const std::uint8_t> wiped);
    static void setWipeObserver(WipeObserver observer);

private:
    void wipe();

    // A secret of up to a page takes a page of a shared pool, which stays locked for the
    // process's life; a larger one has pages of its own, so that unlocking them never
    // unlocks another secret's. Locked as far as the lock limit allows (crypt/SecretPages.h).
    struct PageRelease {
        std::size_t length;  // 0: a page of the pool
        bool locked;
        void operator()(std::uint8_t *pages) const;
    };
    std::unique_ptr<std::uint8_t[], PageRelease> data_{nullptr, PageRelease{0, false}};
    std::size_t size_ = 0;
};

// Whether two secrets hold the same bytes, in a time that depends on their lengths alone.
[[nodiscard]] bool SameSecret(const SecretBytes &first, const SecretBytes &second);

}  // namespace nachtwache
