#include "crypt/Sodium.h"

#include <sodium.h>

namespace nachtwache::crypto {

bool StartLibsodium() {
    // sodium_init is safe to call from several threads; once is enough.
    static const bool started = sodium_init() >= 0;
    return started;
}

}  // namespace nachtwache::crypto
