#pragma once

// The rules a password meets, once for both programs: a new password is typed the same
// twice, holds only characters its container format keeps apart, and an empty one must be
// meant. Passwords come and go as UTF-8 in buffers that wipe themselves.

#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "crypt/SecretBytes.h"
#include "formats/ContainerFormat.h"
#include "run/Refusal.h"

namespace nachtwache {

enum class PasswordPurpose {
    NewContainer,        // format 0100: typed twice; must meet the rules below
    NewStrongContainer,  // format 0200: the same, but any character is allowed
    OpenContainer,       // typed once; whatever was typed
};

[[nodiscard]] constexpr bool IsNew(PasswordPurpose purpose) {
    return purpose != PasswordPurpose::OpenContainer;
}

// The traits of the container a new password of this purpose is for.
[[nodiscard]] constexpr FormatTraits TraitsMadeFor(PasswordPurpose purpose) {
    return purpose == PasswordPurpose::NewStrongContainer ? Format0200Traits : Format0100Traits;
}

enum class NewPasswordVerdict {
    Accepted,
    Mismatch,         // the two entries differ
    Unmappable,       // characters without a Windows-1252 byte, for a container of format 0100
    NotUtf8,          // bytes that are no text: the key would depend on a guess
    AskIfMeantEmpty,  // empty: acceptable only when the user confirms it
};

struct NewPasswordCheck {
    NewPasswordVerdict verdict = NewPasswordVerdict::Accepted;
    // For Unmappable: how many characters and of which kinds; never the characters.
    int unmappableCount = 0;
    QString unmappableKinds;
};

// In the order the original dialog checked: equal, then the characters (for format 0100
// only), then empty.
[[nodiscard]] NewPasswordCheck CheckNewPassword(
    const SecretBytes &first, const SecretBytes &second,
    PasswordPurpose purpose = PasswordPurpose::NewContainer);

// The message for a verdict other than Accepted, with "\n" line breaks: the warnings of the
// password dialog, the question about an empty password. strongChoice is how the user picks
// the container that tells every character apart: the main window's option by default.
[[nodiscard]] QString VerdictSentence(
    const NewPasswordCheck &check,
    const QString &strongChoice = QStringLiteral("Argon2id (256 Bit)"));

// The password's bytes for a container of format 0100: each UTF-16 unit through
// Windows-1252, "?" where it has none. Empty when the bytes are no UTF-8.
[[nodiscard]] std::optional<SecretBytes> Windows1252Password(const SecretBytes &utf8);

// The UTF-16 units of a text typed into a box, as UTF-8 in a buffer that wipes itself.
[[nodiscard]] SecretBytes Utf8Password(std::u16string_view typed);

// The password's bytes for a container of format 0200: its NFC form in UTF-8. Empty when
// the bytes are no UTF-8.
[[nodiscard]] std::optional<SecretBytes> NfcPassword(const SecretBytes &utf8);

// Converting the container named file: a source whose format gives its password away
// leaves that password no secret, so the new one may not be the same. The same means the
// same text (both in NFC), or the same bytes where either is no text; compared in constant
// time.
[[nodiscard]] std::optional<Refusal> ReusedPasswordRefusal(const FormatTraits &source,
                                                           const SecretBytes &current,
                                                           const SecretBytes &newPassword,
                                                           const std::string &file);

}  // namespace nachtwache
