/*
 * Obtains the call's password, either typed on the terminal or read as the first line of a
 * descriptor or a named file, and turns every outcome into a CallPassword that is Known, Cancelled
 * or Refused with a translated one-line reason. AskOnTerminal reads once to open a container and
 * twice for a new one. It checks the pair with CheckNewPassword, may ask whether an empty password
 * is meant, then lets WeighOnTerminal keep it, cancel or ask again, for up to PasswordAttempts
 * rounds. ReadGivenPassword checks or opens the source and hands the descriptor to FromDescriptor,
 * which maps each LineOutcome to a result and applies the same check to new passwords, needing the
 * terminal only to confirm an empty one.
 */
#include "cli/CallPassword.h"

#include <fcntl.h>

#include <algorithm>

#include <QCoreApplication>

#include "cli/MessageLine.h"
#include "cli/StrengthNotice.h"
#include "io/ProcessStart.h"
#include "routines/SystemReasons.h"
#include "routines/VisibleText.h"

namespace nachtwache::cli {

namespace {

// Looks the text up in the "CallPassword" context, so every QT_TRANSLATE_NOOP in this file must
// name that same context to be found.
QString Text(const char *source) {
    return QCoreApplication::translate("CallPassword", source);
}

// A refusal carries no bytes, only the reason; callers read refusal only when state is Refused.
CallPassword Refused(const QString &why) {
    return {PasswordState::Refused, {}, why};
}

CallPassword Cancelled() {
    return {PasswordState::Cancelled, {}, {}};
}

QString Reason(int errorNumber) {
    return SystemReasonText(errorNumber);
}

// Where the desktop's warning names the main window's option, the terminal names the option
// that picks the same container.
QString RuleSentence(const NewPasswordCheck &check) {
    return OneLine(VerdictSentence(check, QStringLiteral("--hash argon2id")));
}

// Gives a second buffer of the same size and content; the source buffer is left as it was.
SecretBytes CopyOf(const SecretBytes &secret) {
    SecretBytes copy(secret.size());
    std::ranges::copy(secret.bytes(), copy.bytes().begin());
    return copy;
}

// The question that ends the empty-password warning, asked on the terminal.
QString EmptyPasswordQuestion(const NewPasswordCheck &check) {
    return RuleSentence(check);
}

QString TerminalFullSentence() {
    return Text(QT_TRANSLATE_NOOP("CallPassword",
                                  "Das Terminal nimmt höchstens 4095 Bytes in einer Zeile an; das "
                                  "Passwort kann abgeschnitten sein. Längere Passwörter bitte mit "
                                  "--password-file oder --password-fd angeben."));
}

// A line the terminal did not give: the user ended the input or pressed Ctrl-C.
std::optional<CallPassword> WithoutLine(const SecretLine &line) {
    // Only a real line yields nullopt, telling the caller to go on. Read errors and overlong lines
    // become refusals with a reason, and end of input or an interruption falls through to
    // Cancelled.
    switch (line.outcome) {
        case LineOutcome::Line:
            return std::nullopt;
        case LineOutcome::Failed:
            return Refused(Text(QT_TRANSLATE_NOOP("CallPassword",
                                                  "Das Terminal konnte nicht gelesen werden: %1"))
                               .arg(Reason(line.errorNumber)));
        case LineOutcome::TooLong:
            return Refused(Text(QT_TRANSLATE_NOOP("CallPassword",
                                                  "Das Passwort ist länger als 64 KiB; so lange "
                                                  "Passwörter werden nicht angenommen.")));
        case LineOutcome::TerminalFull:
            return Refused(TerminalFullSentence());
        // On the terminal, ending input or pressing Ctrl-C is the user choosing to stop, so both
        // count as cancelled rather than refused.
        case LineOutcome::NothingThere:
        case LineOutcome::Interrupted:
            break;
    }
    return Cancelled();
}

CallPassword FromDescriptor(int fd, const QString &source, PasswordPurpose purpose,
                            Terminal *terminal) {
    // InterruptionNoted lets a signal end the wait, which comes back as LineOutcome::Interrupted
    // and so as Cancelled.
    SecretLine line = ReadSecretLine(fd, InterruptionNoted);
    switch (line.outcome) {
        case LineOutcome::Interrupted:
            return Cancelled();
        case LineOutcome::Failed:
            return Refused(
                Text(QT_TRANSLATE_NOOP("CallPassword", "%1 konnte nicht gelesen werden: %2"))
                    .arg(source, Reason(line.errorNumber)));
        // Unlike on the terminal, a source with no line at all is refused; an empty line still
        // counts as a line and reaches the password check.
        case LineOutcome::NothingThere:
            return Refused(Text(QT_TRANSLATE_NOOP("CallPassword",
                                                  "%1 enthält kein Passwort, nicht einmal eine "
                                                  "leere Zeile."))
                               .arg(source));
        case LineOutcome::TerminalFull:
            return Refused(TerminalFullSentence());
        case LineOutcome::TooLong:
            return Refused(Text(QT_TRANSLATE_NOOP("CallPassword",
                                                  "%1 enthält eine Zeile von mehr als 64 KiB; so "
                                                  "lange Passwörter werden nicht angenommen."))
                               .arg(source));
        case LineOutcome::Line:
            break;
    }
    // An existing container's password is taken as it is. Only new passwords are checked, here
    // with the one line passed as both entries, since a file gives no second typing.
    if (purpose == PasswordPurpose::OpenContainer) {
        return {PasswordState::Known, std::move(line.bytes), {}};
    }
    const NewPasswordCheck check = CheckNewPassword(line.bytes, line.bytes, purpose);
    // An empty new password needs a Yes typed on the terminal: with no terminal it is refused, and
    // any answer other than Yes cancels.
    if (check.verdict == NewPasswordVerdict::AskIfMeantEmpty) {
        if (terminal == nullptr) {
            return Refused(
                Text(QT_TRANSLATE_NOOP("CallPassword",
                                       "Das Passwort ist leer; ohne Terminal für die Rückfrage "
                                       "wird nicht ohne Passwort verschlüsselt.")));
        }
        if (terminal->askYesNo(EmptyPasswordQuestion(check)) != Answer::Yes) {
            return Cancelled();
        }
    } else if (check.verdict != NewPasswordVerdict::Accepted) {
        return Refused(RuleSentence(check));
    }
    return {PasswordState::Known, std::move(line.bytes), {}};
}

}  // namespace

CallPassword AskOnTerminal(Terminal &terminal, PasswordPurpose purpose, const QString &prompt,
                           bool quiet) {
    // Only purposes for new passwords read a second, confirming line.
    const bool twice = IsNew(purpose);
    // Each round reads, checks and weighs the password. A mismatch, refused characters, a No to
    // the empty question or AskAgain from the weakness check start the next round, so with
    // PasswordAttempts at 3 the user gets three tries before the refusal below.
    for (int attempt = 0; attempt < PasswordAttempts; ++attempt) {
        SecretLine first = terminal.readHidden(prompt);
        if (auto ended = WithoutLine(first)) {
            return std::move(*ended);
        }
        if (!twice) {
            return {PasswordState::Known, std::move(first.bytes), {}};
        }
        const SecretLine second =
            terminal.readHidden(Text(QT_TRANSLATE_NOOP("CallPassword", "Passwort wiederholen: ")));
        if (auto ended = WithoutLine(second)) {
            return std::move(*ended);
        }
        const NewPasswordCheck check = CheckNewPassword(first.bytes, second.bytes, purpose);
        // Cancelled ends the call, No starts the next round, and Yes goes on to the weakness check
        // like an accepted password.
        if (check.verdict == NewPasswordVerdict::AskIfMeantEmpty) {
            const Answer answer = terminal.askYesNo(EmptyPasswordQuestion(check));
            if (answer == Answer::Cancelled) {
                return Cancelled();
            }
            if (answer == Answer::No) {
                continue;
            }
        } else if (check.verdict != NewPasswordVerdict::Accepted) {
            // The reason is shown on the terminal and the round is used up.
            terminal.write(RuleSentence(check) + u'\n');
            continue;
        }
        // AskAgain leaves only the switch, so the for loop goes on to the next attempt.
        switch (WeighOnTerminal(first.bytes, purpose, quiet, terminal)) {
            case WeakAnswer::Keep:
                return {PasswordState::Known, CopyOf(first.bytes), {}};
            case WeakAnswer::Cancel:
                return Cancelled();
            case WeakAnswer::AskAgain:
                break;
        }
    }
    // Reached only when every attempt has ended without an accepted password; the count goes into
    // the message.
    return Refused(
        Text(QT_TRANSLATE_NOOP("CallPassword", "Nach %1 Versuchen kein gültiges Passwort."))
            .arg(PasswordAttempts));
}

CallPassword ReadGivenPassword(const PasswordSource &source, PasswordPurpose purpose,
                               Terminal *terminal) {
    // A descriptor takes precedence; only without one is the file dereferenced, so the source must
    // hold one or the other.
    if (source.descriptor) {
        const int fd = *source.descriptor;
        // Open now may mean opened by the program itself, in the place of a closed one.
        if (!OpenAtStart(fd) || ::fcntl(fd, F_GETFD) < 0) {
            return Refused(Text(QT_TRANSLATE_NOOP("CallPassword",
                                                  "Der Dateideskriptor %1 ist nicht geöffnet."))
                               .arg(fd));
        }
        return FromDescriptor(fd,
                              Text(QT_TRANSLATE_NOOP("CallPassword", "Dateideskriptor %1")).arg(fd),
                              purpose, terminal);
    }
    // The printable form of the path, used only in messages.
    const QString name = VisibleName(*source.file);
    // Non-blocking, so that a FIFO nobody writes to cannot hold the open; the reading then
    // waits for its input where a signal can end the wait.
    const FileDescriptor file(
        ::open(source.file->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // errno is read at once, before any other call can change it.
    if (!file.valid()) {
        return Refused(
            Text(QT_TRANSLATE_NOOP("CallPassword",
                                   "Die Passwortdatei %1 konnte nicht geöffnet werden: %2"))
                .arg(name, Reason(errno)));
    }
    // The password is read while file is still in scope.
    return FromDescriptor(file.get(),
                          Text(QT_TRANSLATE_NOOP("CallPassword", "Die Passwortdatei %1")).arg(name),
                          purpose, terminal);
}

}  // namespace nachtwache::cli
