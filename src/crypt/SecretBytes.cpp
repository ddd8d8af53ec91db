#include "crypt/SecretBytes.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <utility>

namespace nachtwache {

namespace {

std::atomic<SecretBytes::WipeObserver> wipeObserver{nullptr};

std::size_t PageRounded(std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

}  // namespace

void SecretBytes::PageRelease::operator()(std::uint8_t *pages) const {
    ::munlock(pages, length);
    ::munmap(pages, length);
}

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (size == 0) {
        return;
    }
    const std::size_t length = PageRounded(size);
    void *pages =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Never swapped where RLIMIT_MEMLOCK allows it, never in a core dump, never in a forked
    // child; each quietly skipped where the system refuses. Fresh pages are zeros.
    ::mlock(pages, length);
    ::madvise(pages, length, MADV_DONTDUMP);
    ::madvise(pages, length, MADV_WIPEONFORK);
    data_ = {static_cast<std::uint8_t *>(pages), PageRelease{length}};
}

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
