#pragma once

// What the twin says of what it makes: the kind of a container that keeps out only the
// curious, and the strength of a new password. A password too weak for a container that
// could keep a secret is asked about on the terminal, and warned of where nobody can be
// asked.

#include <optional>

#include <QString>

#include "cli/Terminal.h"
#include "crypt/Algorithm.h"
#include "crypt/SecretBytes.h"
#include "run/PasswordRule.h"

namespace nachtwache::cli {

// The lines after a new password for containers of the purpose's kind is read. Quiet (-q)
// leaves the strength unsaid; a weak password's warning stays, being no chatter but the one
// word a script's author gets about a secret at risk.
struct StrengthNotes {
    QString strength;  // empty when quiet
    bool weak = false;
    QString question;  // for a weak password, asked on a terminal, with "\n" line breaks
    QString warning;   // the same in one line, where nobody can be asked
};

[[nodiscard]] StrengthNotes NotesOn(const SecretBytes &utf8, PasswordPurpose purpose, bool quiet);

enum class WeakAnswer { Keep, AskAgain, Cancel };

// Typed: says the strength on standard error, and asks about a weak password, No the default.
[[nodiscard]] WeakAnswer WeighOnTerminal(const SecretBytes &utf8, PasswordPurpose purpose,
                                         bool quiet, Terminal &terminal);

// Given in a file or descriptor: says the strength, and warns of a weak password, which is
// used all the same.
void TellStrength(const SecretBytes &utf8, PasswordPurpose purpose, bool quiet);

// The line after a container of this kind is made; nothing for the kind that keeps a secret.
[[nodiscard]] std::optional<QString> KindNotice(Algorithm algorithm);

}  // namespace nachtwache::cli
