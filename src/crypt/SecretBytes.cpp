#include "crypt/SecretBytes.h"

#include <string.h>

#include <atomic>
#include <utility>

namespace nachtwache {

namespace {

std::atomic<SecretBytes::WipeObserver> wipeObserver{nullptr};

}  // namespace

SecretBytes::SecretBytes(std::size_t size)
    : data_(size > 0 ? std::make_unique<std::uint8_t[]>(size) : nullptr), size_(size) {}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept
    : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept {
    if (this != &other) {
        wipe();
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    wipe();
}

void SecretBytes::setWipeObserver(WipeObserver observer) {
    wipeObserver = observer;
}

void SecretBytes::wipe() {
    if (data_) {
        explicit_bzero(data_.get(), size_);
        if (const WipeObserver observer = wipeObserver.load()) {
            observer(bytes());
        }
    }
    data_.reset();
    size_ = 0;
}

}  // namespace nachtwache
