#pragma once

// A new password's strength in words, once for both programs: the line shown while it is
// typed, and the question before a weak one locks away a secret.

#include <QString>

#include "crypt/Algorithm.h"
#include "crypt/PasswordStrength.h"
#include "formats/ContainerFormat.h"

namespace nachtwache {

// The kind of container a choice makes, as the person choosing it knows it:
// "Argon2id (256 Bit)", "MD2 – Format 0100".
[[nodiscard]] QString ContainerKindName(Algorithm algorithm);

// One line: how long an attacker trying 10,000 guesses a second would need, as in
// "Stärke: schwach – in Minuten erraten". For a format whose key is shorter than the
// password's strength, the key's limit instead.
[[nodiscard]] QString StrengthLine(const PasswordStrength &strength, bool empty,
                                   const FormatTraits &format);

// A password too weak for a format that could keep it secret: asked about before it is used.
[[nodiscard]] bool TooWeakFor(const PasswordStrength &strength, const FormatTraits &format);

// The question before a weak password is used, with "\n" line breaks.
[[nodiscard]] QString WeakPasswordQuestion(const PasswordStrength &strength);

// The same as a warning, for a caller who cannot be asked.
[[nodiscard]] QString WeakPasswordWarning(const PasswordStrength &strength);

}  // namespace nachtwache
