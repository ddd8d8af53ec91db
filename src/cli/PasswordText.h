#pragma once

// A password as typed or stored (UTF-8) turned into the bytes the key is made from, by the
// same Windows-1252 rule as the password dialog.

#include <span>
#include <string>

#include "crypt/SecretBytes.h"
#include "run/UserInterface.h"

namespace nachtwache::cli {

enum class PasswordCheck {
    Accepted,
    NotUtf8,     // the bytes are no UTF-8 text: the key would depend on a guess
    Unmappable,  // a new container's password with characters outside Windows-1252
};

struct CheckedPassword {
    PasswordCheck check = PasswordCheck::Accepted;
    SecretBytes bytes;          // when accepted
    std::u16string unmappable;  // the characters refused, each once
};

[[nodiscard]] CheckedPassword CheckPassword(std::span<const std::uint8_t> utf8,
                                            PasswordPurpose purpose);

// The refusal in one German sentence; empty when accepted.
[[nodiscard]] QString RefusalText(const CheckedPassword &checked);

}  // namespace nachtwache::cli
