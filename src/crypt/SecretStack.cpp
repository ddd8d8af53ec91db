#include "crypt/SecretStack.h"

#include <pthread.h>
#include <string.h>
#include <sys/mman.h>

#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include "crypt/SecretPages.h"

namespace nachtwache {

namespace {

// A derivation reaches about 13 KiB down the stack, the thread's descriptor at its top
// included; the rest is room to spare. Only the part in use is locked, so that a small
// lock limit (64 KiB) still has room for the secret pages and libsodium's keys.
constexpr std::size_t UsableStack = 128 * 1024;
constexpr std::size_t LockedTop = 16 * 1024;

// A stack with a guard page below it. Stacks are kept for the next derivation, as pool
// pages are: mapping one for each file would stop the process's other threads each time.
struct Stack {
    std::uint8_t *mapping;
    bool locked;

    std::uint8_t *usable() const { return mapping + PageSize(); }
    std::uint8_t *lockedTop() const { return usable() + UsableStack - LockedTop; }
};

class StackPool {
public:
    static StackPool &Instance() {
        static StackPool *const pool = new StackPool;  // outlives every thread
        return *pool;
    }

    std::optional<Stack> take() {
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                Stack stack = free_.back();
                free_.pop_back();
                return stack;
            }
        }
        try {
            std::uint8_t *const mapping = MapSecretPages(PageSize() + UsableStack);
            if (::mprotect(mapping, PageSize(), PROT_NONE) != 0) {
                UnmapSecretPages(mapping, PageSize() + UsableStack);
                return std::nullopt;
            }
            Stack stack{mapping, false};
            return stack;
        } catch (const std::bad_alloc &) {
            return std::nullopt;
        }
    }

    void give(Stack stack) {
        std::lock_guard lock(mutex_);
        free_.push_back(stack);
    }

private:
    std::mutex mutex_;
    std::vector<Stack> free_;
};

void *RunWork(void *work) {
    (*static_cast<const std::function<void()> *>(work))();
    return nullptr;
}

}  // namespace

bool RunOnSecretStack(const std::function<void()> &work) {
    std::optional<Stack> stack = StackPool::Instance().take();
    if (!stack) {
        return false;
    }
    if (!stack->locked) {
        stack->locked = LockSecretPages(stack->lockedTop(), LockedTop);
    }
    pthread_attr_t attributes;
    bool ran = false;
    if (::pthread_attr_init(&attributes) == 0) {
        pthread_t thread;
        ran = ::pthread_attr_setstack(&attributes, stack->usable(), UsableStack) == 0 &&
              ::pthread_create(&thread, &attributes, RunWork,
                               const_cast<std::function<void()> *>(&work)) == 0;
        ::pthread_attr_destroy(&attributes);
        if (ran) {
            ::pthread_join(thread, nullptr);
        }
    }
    // The thread's descriptor and its thread-local storage lay on this stack too.
    explicit_bzero(stack->usable(), UsableStack);
    StackPool::Instance().give(*stack);
    return ran;
}

}  // namespace nachtwache
