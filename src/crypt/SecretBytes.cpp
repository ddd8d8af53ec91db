#include "crypt/SecretBytes.h"

#include "crypt/SecretPages.h"

#include <sodium.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace nachtwache {

namespace {

std::atomic<SecretBytes::WipeObserver> wipeObserver{nullptr};

// Pages for small secrets, mapped a few at a time and never given back: mapping and
// unmapping a page for each secret made every other thread of the process stop for the
// change of its address space, which cost a run of many small files on two threads more
// than the files themselves. A page is locked when it is first handed out, so that the
// lock limit goes to pages that hold secrets; one the limit left unlocked is tried again
// each time it is handed out. A page comes back wiped, so it is zeros again.
class SecretPagePool {
public:
    static SecretPagePool &Instance() {
        static SecretPagePool *const pool = new SecretPagePool;  // outlives every secret
        return *pool;
    }

    std::uint8_t *take() {
        Page page = takeFree();
        if (!page.locked) {
            page.locked = LockSecretPages(page.start, PageSize());
        }
        std::lock_guard lock(mutex_);
        handedOut_.push_back(page);
        return page.start;
    }

    void give(std::uint8_t *start) {
        std::lock_guard lock(mutex_);
        const auto page = std::ranges::find(handedOut_, start, &Page::start);
        free_.push_back(*page);
        *page = handedOut_.back();
        handedOut_.pop_back();
    }

private:
    struct Page {
        std::uint8_t *start;
        bool locked;
    };

    Page takeFree() {
        std::lock_guard lock(mutex_);
        if (free_.empty()) {
            std::uint8_t *const region = MapSecretPages(PagesAtOnce * PageSize());
            for (std::size_t index = 0; index < PagesAtOnce; ++index) {
                free_.push_back({region + index * PageSize(), false});
            }
        }
        const Page page = free_.back();
        free_.pop_back();
        return page;
    }

    static constexpr std::size_t PagesAtOnce = 16;
    std::mutex mutex_;
    std::vector<Page> free_;
    std::vector<Page> handedOut_;
};

}  // namespace

void SecretBytes::PageRelease::operator()(std::uint8_t *pages) const {
    if (length == 0) {
        SecretPagePool::Instance().give(pages);
        return;
    }
    if (locked) {
        UnlockSecretPages(pages, length);
    }
    UnmapSecretPages(pages, length);
}

SecretBytes::SecretBytes(std::size_t size) : size_(size) {
    if (size == 0) {
        return;
    }
    if (size <= PageSize()) {
        data_ = {SecretPagePool::Instance().take(), PageRelease{0, false}};
        return;
    }
    const std::size_t length = PageRounded(size);
    std::uint8_t *const pages = MapSecretPages(length);
    data_ = {pages, PageRelease{length, LockSecretPages(pages, length)}};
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

bool SameSecret(const SecretBytes &first, const SecretBytes &second) {
    return first.size() == second.size() &&
           (first.empty() ||
            sodium_memcmp(first.bytes().data(), second.bytes().data(), first.size()) == 0);
}

}  // namespace nachtwache
