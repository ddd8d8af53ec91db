#pragma once

// What a container format tells those who use it, so that none of them asks which one it is.

#include "crypt/Algorithm.h"

namespace nachtwache {

struct FormatTraits {
    // Its key takes long enough (the strong container's half second) to show progress for
    // it and to do other work meanwhile.
    bool keyTakesLong = false;
    // A wrong password is refused with certainty; otherwise only the judge can doubt it.
    bool wrongPasswordCertain = false;
    // Its password may hold any character; otherwise only those Windows-1252 has.
    bool anyPasswordCharacter = false;
    // Its container may give its password away (the original's weak kind): a password once
    // used in one is no secret any more, nor fit for a new container.
    bool givesPasswordAway = false;
};

// Format 0100: a hash keys RC4; no salt, no check value.
inline constexpr FormatTraits Format0100Traits{false, false, false, true};
// Format 0200: Argon2id and authenticated records.
inline constexpr FormatTraits Format0200Traits{true, true, true, false};

// The format that a container made with this algorithm has.
[[nodiscard]] constexpr FormatTraits TraitsOf(Algorithm algorithm) {
    return algorithm == Algorithm::Argon2id ? Format0200Traits : Format0100Traits;
}

}  // namespace nachtwache
