#pragma once

#include <functional>

namespace nachtwache {

// Runs work on a thread of its own whose stack is secret pages (crypt/SecretPages.h) and
// waits for it. What the work leaves behind on its stack (libsodium's last Argon2 block,
// a hash's digest, a password's bytes) is wiped when it ends, and what it leaves in the
// registers, vector registers included, goes with the thread; the calling thread keeps
// none of it. False, with the work not done, when no such thread could be started.
[[nodiscard]] bool RunOnSecretStack(const std::function<void()> &work);

// The same without waiting: false, with the work not done, when it could not be started.
// A small ordinary thread waits for the work in its place and gives the stack back.
[[nodiscard]] bool StartOnSecretStack(std::function<void()> work);

// Runs work on the calling thread, then wipes the stack below the caller as deep as a key
// derivation reaches and clears the vector registers: for work of microseconds, where a
// thread of its own would cost more than the work itself.
void RunAndWipe(const std::function<void()> &work);

// Zeroes this thread's vector registers. Copying a secret (memcpy picks vector registers)
// leaves pieces of it there, which later code that uses only the lower halves or none of
// the upper sixteen never overwrites, and which each thread started meanwhile inherits.
void ClearVectorRegisters();

}  // namespace nachtwache
