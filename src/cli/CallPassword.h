#pragma once

// The one password of a call (and, converting, the one new password): typed on the
// terminal, or given beforehand through --password-file or --password-fd (or their
// --new-password- twins). Either way it passes the password dialog's checks.

#include <optional>

#include <QString>

#include "cli/CommandLine.h"
#include "cli/Terminal.h"
#include "crypt/SecretBytes.h"
#include "run/PasswordRule.h"

namespace nachtwache::cli {

enum class PasswordState { Known, Cancelled, Refused };

struct CallPassword {
    PasswordState state = PasswordState::Refused;
    SecretBytes bytes;  // when known: UTF-8, as typed or stored
    QString refusal;    // when refused: why, in one line
};

// New containers take a password typed twice; attempts with a mismatch or refused
// characters are repeated, three in all, and so is one whose weakness was not accepted.
// quiet: the new password's strength goes unsaid.
[[nodiscard]] CallPassword AskOnTerminal(Terminal &terminal, PasswordPurpose purpose,
                                         const QString &prompt, bool quiet);

// The first line of the password file or descriptor. An empty password for new containers
// is used only when the terminal confirms it.
[[nodiscard]] CallPassword ReadGivenPassword(const PasswordSource &source, PasswordPurpose purpose,
                                             Terminal *terminal);

inline constexpr int PasswordAttempts = 3;

}  // namespace nachtwache::cli
