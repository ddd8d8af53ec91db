#include "crypt/SecretStack.h"

#include <pthread.h>
#include <string.h>
#include <sys/mman.h>

#include <memory>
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

// Deeper than a derivation of the original container's key reaches (a few KiB).
constexpr std::size_t WipedDepth = 32 * 1024;

[[gnu::noinline]] void WipeStackBelowCaller() {
    std::uint8_t below[WipedDepth];
    explicit_bzero(below, sizeof below);
}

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

namespace {

// The waiter only waits: a small stack keeps a run under an address-space limit, where
// each of a process's 8 MiB stacks counts.
constexpr std::size_t WaiterStack = 64 * 1024;

void *WaitForWork(void *owned) {
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()> *>(owned));
    if (!RunOnSecretStack(*work)) {
        (*work)();  // no secret stack to be had: the work still ends, wiped afterwards
        WipeStackBelowCaller();
        ClearVectorRegisters();
    }
    return nullptr;
}

}  // namespace

bool StartOnSecretStack(std::function<void()> work) {
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    const bool started = ::pthread_attr_setstacksize(&attributes, WaiterStack) == 0 &&
                         ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                         ::pthread_create(&thread, &attributes, WaitForWork, owned.get()) == 0;
    ::pthread_attr_destroy(&attributes);
    if (started) {
        owned.release();  // the waiter owns it now
    }
    return started;
}

// Code built for this machine's baseline never uses xmm16-31; libraries picked at run time
// (glibc's memcpy among them) do, so these are cleared only where the processor has them.
void ClearVectorRegisters() {
#if defined(__x86_64__)
    static const bool avx512 = __builtin_cpu_supports("avx512f");
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx512) {
        asm volatile(
            "vpxord %%zmm16, %%zmm16, %%zmm16\n vpxord %%zmm17, %%zmm17, %%zmm17\n"
            "vpxord %%zmm18, %%zmm18, %%zmm18\n vpxord %%zmm19, %%zmm19, %%zmm19\n"
            "vpxord %%zmm20, %%zmm20, %%zmm20\n vpxord %%zmm21, %%zmm21, %%zmm21\n"
            "vpxord %%zmm22, %%zmm22, %%zmm22\n vpxord %%zmm23, %%zmm23, %%zmm23\n"
            "vpxord %%zmm24, %%zmm24, %%zmm24\n vpxord %%zmm25, %%zmm25, %%zmm25\n"
            "vpxord %%zmm26, %%zmm26, %%zmm26\n vpxord %%zmm27, %%zmm27, %%zmm27\n"
            "vpxord %%zmm28, %%zmm28, %%zmm28\n vpxord %%zmm29, %%zmm29, %%zmm29\n"
            "vpxord %%zmm30, %%zmm30, %%zmm30\n vpxord %%zmm31, %%zmm31, %%zmm31\n" ::
                : "memory");
    }
    if (avx) {
        // All of ymm0-15, and of zmm0-15 where there are such.
        asm volatile("vzeroall" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    } else {
        asm volatile(
            "pxor %%xmm0, %%xmm0\n pxor %%xmm1, %%xmm1\n pxor %%xmm2, %%xmm2\n"
            "pxor %%xmm3, %%xmm3\n pxor %%xmm4, %%xmm4\n pxor %%xmm5, %%xmm5\n"
            "pxor %%xmm6, %%xmm6\n pxor %%xmm7, %%xmm7\n pxor %%xmm8, %%xmm8\n"
            "pxor %%xmm9, %%xmm9\n pxor %%xmm10, %%xmm10\n pxor %%xmm11, %%xmm11\n"
            "pxor %%xmm12, %%xmm12\n pxor %%xmm13, %%xmm13\n pxor %%xmm14, %%xmm14\n"
            "pxor %%xmm15, %%xmm15\n" ::
                : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9",
                  "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    }
#endif
}

void RunAndWipe(const std::function<void()> &work) {
    work();
    WipeStackBelowCaller();
    ClearVectorRegisters();
}

}  // namespace nachtwache
