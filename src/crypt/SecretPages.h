#pragma once

#include <cstddef>
#include <cstdint>

namespace nachtwache {

// Pages for secrets: never in a core dump, never in a forked child, and locked out of swap
// as far as RLIMIT_MEMLOCK allows after leaving room for libsodium, which locks its own key
// material and stream states. Where the limit forbids locking, the pages stay unlocked
// without a word: they are still left out of dumps.

std::size_t PageSize();
std::size_t PageRounded(std::size_t size);

// Fresh pages are zeros; throws std::bad_alloc when none can be mapped.
std::uint8_t *MapSecretPages(std::size_t length);
void UnmapSecretPages(std::uint8_t *pages, std::size_t length);

// True when the pages are locked now; false when the budget or the system refused.
[[nodiscard]] bool LockSecretPages(std::uint8_t *pages, std::size_t length);
void UnlockSecretPages(std::uint8_t *pages, std::size_t length);

// What the process may lock for its own secrets: the limit minus libsodium's share.
std::size_t SecretLockBudget();

}  // namespace nachtwache
