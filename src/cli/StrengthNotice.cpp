/*
 * Builds the notes said after a new password is read and says them on standard error with the
 * program's name in front. NotesOn is shared by WeighOnTerminal, which asks about a weak password
 * on the terminal, and TellStrength, which only warns. Both take their rules from the format
 * traits made for the password's purpose. KindNotice is separate: it names, after a container is
 * made, a kind whose traits give the password away.
 */
#include "cli/StrengthNotice.h"

#include <unistd.h>

#include <QCoreApplication>

#include "cli/CommandLine.h"
#include "crypt/PasswordStrength.h"
#include "formats/ContainerFormat.h"
#include "io/DescriptorSink.h"
#include "run/StrengthWords.h"

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("StrengthNotice", source);
}

// A new password's purpose names the kind of container it locks.
void Say(const QString &line) {
    // Each line gets the program name as prefix and its own newline; a failed write is ignored,
    // since nothing else can be told.
    const QByteArray bytes = QByteArray(ProgramName) + ": " + line.toUtf8() + '\n';
    [[maybe_unused]] const int error =
        WriteAll(STDERR_FILENO, std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                          static_cast<std::size_t>(bytes.size())));
}

}  // namespace

StrengthNotes NotesOn(const SecretBytes &utf8, PasswordPurpose purpose, bool quiet) {
    // The same traits decide both the wording of the strength line and whether the password counts
    // as too weak.
    const FormatTraits format = TraitsMadeFor(purpose);
    const PasswordStrength strength = EstimatePasswordStrength(utf8);
    StrengthNotes notes;
    if (!quiet) {
        notes.strength = StrengthLine(strength, utf8.empty(), format);
    }
    // An empty password was asked about already, as such.
    notes.weak = !utf8.empty() && TooWeakFor(strength, format);
    // Question and warning stay empty unless the password is weak, so callers check weak first.
    if (notes.weak) {
        notes.question = WeakPasswordQuestion(strength);
        notes.warning = WeakPasswordWarning(strength);
    }
    return notes;
}

WeakAnswer WeighOnTerminal(const SecretBytes &utf8, PasswordPurpose purpose, bool quiet,
                           Terminal &terminal) {
    const StrengthNotes notes = NotesOn(utf8, purpose, quiet);
    if (!notes.strength.isEmpty()) {
        Say(notes.strength);
    }
    if (!notes.weak) {
        return WeakAnswer::Keep;
    }
    // Yes keeps the weak password and No asks for another; Cancelled falls out of the switch to
    // Cancel.
    switch (terminal.askYesNo(notes.question)) {
        case Answer::Yes:
            return WeakAnswer::Keep;
        case Answer::No:
            return WeakAnswer::AskAgain;
        case Answer::Cancelled:
            break;
    }
    return WeakAnswer::Cancel;
}

void TellStrength(const SecretBytes &utf8, PasswordPurpose purpose, bool quiet) {
    const StrengthNotes notes = NotesOn(utf8, purpose, quiet);
    if (!notes.strength.isEmpty()) {
        Say(notes.strength);
    }
    if (notes.weak) {
        // The warning is given, but the password is still used.
        Say(notes.warning);
    }
}

std::optional<QString> KindNotice(Algorithm algorithm) {
    const FormatTraits format = TraitsOf(algorithm);
    // A kind that keeps a secret gets no notice at all.
    if (!format.givesPasswordAway) {
        return std::nullopt;
    }
    // %1 takes the kind's name and %2 its key size in bits.
    return Text(
               QT_TRANSLATE_NOOP("StrengthNotice", "%1 (%2-Bit-Schlüssel, hält nur Neugierige ab)"))
        .arg(ContainerKindName(algorithm))
        .arg(format.keyBits);
}

}  // namespace nachtwache::cli
