#include "crypt/SecretBytes.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace nachtwache {

namespace {

std::atomic<SecretBytes::WipeObserver> wipeObserver{nullptr};

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t PageRounded(std::size_t size) {
    return (size + PageSize() - 1) / PageSize() * PageSize();
}

// Never swapped where RLIMIT_MEMLOCK allows it, never in a core dump, never in a forked
// child; each quietly skipped where the system refuses. Fresh pages are zeros.
std::uint8_t *SecretMapping(std::size_t length) {
    void *pages =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    ::mlock(pages, length);
    ::madvise(pages, length, MADV_DONTDUMP);
    ::madvise(pages, length, MADV_WIPEONFORK);
    return static_cast<std::uint8_t *>(pages);
}

// Pages for small secrets, mapped a few at a time and never given back: mapping and
// unmapping a page for each secret made every other thread of the process stop for the
// change of its address space, which cost a run of many small files on two threads more
// than the files themselves. A page comes back wiped, so it is zeros again.
class SecretPagePool {
public:
    static SecretPagePool &Instance() {
        static SecretPagePool *const pool = new SecretPagePool;  // outlives every secret
        return *pool;
    }

    std::uint8_t *take() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            std::uint8_t *const region = SecretMapping(PagesAtOnce * PageSize());
            for (std::size_t index = 0; index < PagesAtOnce; ++index) {
                free_.push_back(region + index * PageSize());
            }
        }
        std::uint8_t *const page = free_.back();
        free_.pop_back();
        return page;
    }

    void give(std::uint8_t *page) {
        std::lock_guard lock(mutex_);
        free_.push_back(page);
    }

private:
    static constexpr std::size_t PagesAtOnce = 16;
    std::mutex mutex_;
    std::vector<std::uint8_t *> free_;
};

}  // namespace

void SecretBytes::PageRelease::operator()(std::uint8_t *pages) const {
    if (length == 0) {
        SecretPagePool::Instance().give(pages);
        return;
    }
    ::munlock(pages, length);
    ::munmap(pages, length);
}

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (size == 0) {
        return;
    }
    if (size <= PageSize()) {
        data_ = {SecretPagePool::Instance().take(), PageRelease{0}};
        return;
    }
    const std::size_t length = PageRounded(size);
    data_ = {SecretMapping(length), PageRelease{length}};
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
