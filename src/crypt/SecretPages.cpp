#include "crypt/SecretPages.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace nachtwache {

namespace {

// libsodium locks a page for each key and each stream state (sodium_malloc); a run on
// several files at once holds a few of each.
constexpr std::size_t LibsodiumShare = 16 * 1024;

std::atomic<std::size_t> lockedBytes{0};

std::size_t LockLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_MEMLOCK, &limit) != 0) {
        return 0;
    }
    return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace

std::size_t PageSize() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t PageRounded(std::size_t size) {
    return (size + PageSize() - 1) / PageSize() * PageSize();
}

std::size_t SecretLockBudget() {
    const std::size_t limit = LockLimit();
    return limit > LibsodiumShare ? limit - LibsodiumShare : 0;
}

std::uint8_t *MapSecretPages(std::size_t length) {
    void *pages =
        ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    // Both are refused only for mappings these are not (shared, or of a device).
    ::madvise(pages, length, MADV_DONTDUMP);
    ::madvise(pages, length, MADV_WIPEONFORK);
    return static_cast<std::uint8_t *>(pages);
}

void UnmapSecretPages(std::uint8_t *pages, std::size_t length) {
    ::munmap(pages, length);
}

bool LockSecretPages(std::uint8_t *pages, std::size_t length) {
    // Counted before the call, so that threads locking at once cannot both take the last room.
    const std::size_t before = lockedBytes.fetch_add(length);
    if (before + length > SecretLockBudget() || ::mlock(pages, length) != 0) {
        lockedBytes.fetch_sub(length);
        return false;
    }
    return true;
}

void UnlockSecretPages(std::uint8_t *pages, std::size_t length) {
    ::munlock(pages, length);
    lockedBytes.fetch_sub(length);
}

}  // namespace nachtwache
