/*
 * Serves every file run of one call from one place. The password is fetched once, on first need,
 * from the given source or the terminal, and handed out as copies; messages and questions go to
 * standard error; running transfers are summed into a progress line. passwordMutex_ guards the
 * stored passwords, outputMutex_ guards standard error and the terminal, and progressMutex_ guards
 * the counters; the first and the last are only ever taken before outputMutex_. Every other write
 * first clears a drawn progress line, so the two never share a line.
 */
#include "cli/Session.h"

#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>

#include "cli/MessageLine.h"
#include "cli/ProgressLine.h"
#include "cli/StrengthNotice.h"
#include "crypt/SecretStack.h"
#include "io/DescriptorSink.h"
#include "routines/VisibleText.h"
#include "run/Interruption.h"

namespace nachtwache::cli {

namespace {

QString Text(const char *source) {
    return QCoreApplication::translate("Session", source);
}

using Clock = std::chrono::steady_clock;

// Each caller gets its own buffer of the same size, so the stored password stays in place for the
// files that come later.
SecretBytes CopyOf(const SecretBytes &secret) {
    SecretBytes copy(secret.size());
    std::ranges::copy(secret.bytes(), copy.bytes().begin());
    return copy;
}

// The name as a message shows it: one line, whatever bytes it holds.
QByteArray Prefixed(const std::string &file, const QString &text) {
    // Builds "program: name: text" plus a line feed. VisibleName keeps a name with odd bytes on
    // one line.
    return QByteArray(ProgramName) + ": " + VisibleName(file).toUtf8() + ": " + text.toUtf8() +
           '\n';
}

}  // namespace

// passwordTyped_ is true only when no source was given, that is, when the terminal will be asked;
// retryPolicy relies on it. filesToEncrypt_ starts from the setup and only renamedContainer counts
// it down.
Session::Session(SessionSetup setup, std::optional<Terminal> terminal, GivenPassword given,
                 GivenPassword givenNew)
    : setup_(std::move(setup)),
      terminal_(std::move(terminal)),
      given_(std::move(given)),
      givenNew_(std::move(givenNew)),
      filesToEncrypt_(setup_.filesToEncrypt),
      passwordTyped_(!given_) {}

CallPassword Session::obtainPassword() {
    // The call was set up with files to encrypt, but every one of them turned out to be a
    // container that was answered. The password is then only needed to open containers, so it is
    // asked once with the decrypting prompt. For example, with 2 files to encrypt and both renamed
    // containers answered, the count drops from 2 to 0.
    const bool decryptingOnly = setup_.purpose != PasswordPurpose::OpenContainer &&
                                filesToEncrypt_ <= 0 && setup_.filesToEncrypt > 0;
    const PasswordPurpose purpose =
        decryptingOnly ? PasswordPurpose::OpenContainer : setup_.purpose;
    if (given_) {
        return given(given_, purpose);
    }
    if (!terminal_) {
        return {PasswordState::Refused,
                {},
                Text(QT_TRANSLATE_NOOP("Session",
                                       "Kein Terminal für die Passworteingabe: bitte "
                                       "--password-file oder --password-fd angeben."))};
    }
    return AskOnTerminal(*terminal_, purpose,
                         decryptingOnly ? setup_.decryptingPrompt : setup_.prompt, setup_.quiet);
}

CallPassword Session::obtainNewPassword() {
    if (givenNew_) {
        return given(givenNew_, setup_.newPurpose);
    }
    if (!terminal_) {
        return {PasswordState::Refused,
                {},
                Text(QT_TRANSLATE_NOOP("Session",
                                       "Kein Terminal für das neue Passwort: bitte "
                                       "--new-password-file oder --new-password-fd angeben."))};
    }
    return AskOnTerminal(*terminal_, setup_.newPurpose, setup_.newPrompt, setup_.quiet);
}

CallPassword Session::given(const GivenPassword &source, PasswordPurpose purpose) {
    // The source gets the terminal when there is one. The strength is told only for a password
    // that is known and meant for a new container.
    CallPassword password = source(purpose, terminal_ ? &*terminal_ : nullptr);
    if (password.state == PasswordState::Known && IsNew(purpose)) {
        TellStrength(password.bytes, purpose, setup_.quiet);
    }
    return password;
}

void Session::obtainOnce(std::optional<CallPassword> &password, CallPassword (Session::*obtain)()) {
    // A password once obtained stays as it is, even when refused or cancelled, so nobody is asked
    // twice; only askAgain resets it.
    if (password) {
        return;
    }
    // outputMutex_ is held through the whole question, so drawProgress, which only tries the lock,
    // draws nothing while a prompt is on the terminal.
    std::lock_guard output(outputMutex_);
    clearProgressLine();
    password = (this->*obtain)();
    // The refusal is written here, once for the call; a refusal without text writes nothing.
    if (password->state == PasswordState::Refused && !password->refusal.isEmpty()) {
        writeError(QByteArray(ProgramName) + ": " + password->refusal.toUtf8() + '\n');
    }
    if (password->state == PasswordState::Cancelled) {
        // The flag is atomic, so stopping can read it without passwordMutex_.
        passwordCancelled_ = true;
    }
}

void Session::obtainPasswordNow() {
    std::lock_guard lock(passwordMutex_);
    obtainOnce(password_, &Session::obtainPassword);
}

std::optional<SecretBytes> Session::password() {
    std::lock_guard lock(passwordMutex_);
    obtainOnce(password_, &Session::obtainPassword);
    if (password_->state != PasswordState::Known) {
        return std::nullopt;
    }
    // The copy is made under passwordMutex_, so askAgain cannot reset password_ while it is read.
    SecretBytes copy = CopyOf(password_->bytes);
    ClearVectorRegisters();
    return copy;
}

std::optional<SecretBytes> Session::newPassword() {
    std::lock_guard lock(passwordMutex_);
    obtainOnce(newPassword_, &Session::obtainNewPassword);
    if (newPassword_->state != PasswordState::Known) {
        return std::nullopt;
    }
    SecretBytes copy = CopyOf(newPassword_->bytes);
    ClearVectorRegisters();
    return copy;
}

bool Session::passwordRefused() const {
    // passwordMutex_ is mutable, so this const check can still lock it.
    std::lock_guard lock(passwordMutex_);
    return (password_ && password_->state == PasswordState::Refused) ||
           (newPassword_ && newPassword_->state == PasswordState::Refused);
}

bool Session::stopping() const {
    // No lock is taken here: the pending interruption and the atomic flag are read directly.
    return PendingInterruption() != 0 || passwordCancelled_.load();
}

void Session::report(const std::string &file, const QString &message) {
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    writeError(Prefixed(file, OneLine(message)));
}

RetryPolicy Session::retryPolicy() const {
    constexpr int MostRetries = 3;
    // Retries need all three: a terminal, a password that was typed on it, and exactly one file.
    // Otherwise the count is 0.
    const bool mayAskAgain = terminal_ && passwordTyped_ && setup_.files == 1;
    return {setup_.force ? DoubtRule::Fits : DoubtRule::Wrong, mayAskAgain ? MostRetries : 0};
}

void Session::askAgain(const std::string &file, const QString &why) {
    std::lock_guard passwordLock(passwordMutex_);
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    // Lock order as everywhere: passwordMutex_ first, then outputMutex_. The reason is followed by
    // the request to type again.
    writeError(Prefixed(file, why + Text(QT_TRANSLATE_NOOP("Session", " Bitte noch einmal."))));
    password_.reset();  // the next run's question goes to the terminal again
}

void Session::wrongPasswordGivenUp(const std::string &file) {
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    writeError(
        Prefixed(file, Sentence(Refusal{Reason::WrongPassword, file, 0, 0}) +
                           Text(QT_TRANSLATE_NOOP("Session", " Es wurde nichts geschrieben."))));
}

DoubtAnswer Session::decryptDespiteDoubt(const std::string &file, const Judgement &judgement) {
    std::lock_guard passwordLock(passwordMutex_);
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    // The question follows the direction the call asked for: converting, testing, or otherwise
    // decrypting.
    const QString question = setup_.direction == RunDirection::Convert
                                 ? Text(QT_TRANSLATE_NOOP("Session", "Trotzdem umwandeln?"))
                             : setup_.direction == RunDirection::Test
                                 ? Text(QT_TRANSLATE_NOOP("Session", "Trotzdem prüfen?"))
                                 : Text(QT_TRANSLATE_NOOP("Session", "Trotzdem entschlüsseln?"));
    return askOrGiveUp(file, DoubtSentence(judgement), question,
                       Text(QT_TRANSLATE_NOOP("Session", "Es wurde nichts geschrieben.")));
}

DoubtAnswer Session::renamedContainer(const std::string &file) {
    std::lock_guard passwordLock(passwordMutex_);
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    const DoubtAnswer answer =
        askOrGiveUp(file, Sentence(Refusal{Reason::AlreadyEncrypted, file, 0, 0}),
                    Text(QT_TRANSLATE_NOOP("Session", "Jetzt entschlüsseln?")),
                    Text(QT_TRANSLATE_NOOP("Session",
                                           "Es wurde nichts geschrieben; -d entschlüsselt sie, "
                                           "-e verschlüsselt sie noch einmal.")));
    // When the count reaches 0, obtainPassword switches to the decrypting purpose and prompt,
    // provided the password was not already obtained.
    if (answer != DoubtAnswer::Cancel) {
        // Decrypted or given up, it will not be encrypted.
        --filesToEncrypt_;
    }
    return answer;
}

DoubtAnswer Session::askOrGiveUp(const std::string &file, const QString &found,
                                 const QString &question, const QString &givenUp) {
    if (terminal_) {
        // chopped(1) drops the line feed that Prefixed appends, so the question and its answer
        // stay on one line.
        const QString asked = QString::fromUtf8(Prefixed(file, found + u' ' + question).chopped(1));
        switch (terminal_->askYesNo(asked)) {
            case Answer::Yes:
                return DoubtAnswer::GoOn;
            case Answer::Cancelled:
                return DoubtAnswer::Cancel;
            case Answer::No:
                break;
        }
    }
    // Reached on No, or when there is no terminal; the file is then skipped with the reason
    // written out.
    writeError(Prefixed(file, found + u' ' + givenUp));
    return DoubtAnswer::Skip;
}

void Session::say(const QString &line) {
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    writeError(QByteArray(ProgramName) + ": " + line.toUtf8() + '\n');
}

void Session::containerMade(const std::string &name, Algorithm algorithm) {
    const std::optional<QString> notice = KindNotice(algorithm);
    // Kinds without a notice, and quiet calls, write nothing.
    if (!notice || setup_.quiet) {
        return;
    }
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    writeError(Prefixed(name, *notice));
}

int Session::answer(const QString &line) {
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
    const QByteArray bytes = (line + u'\n').toUtf8();
    // The answer goes to standard output but still takes outputMutex_ and clears the progress
    // line, since both may end up on the same terminal. The result is WriteAll's error number.
    return WriteAll(STDOUT_FILENO, std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size())));
}

void Session::transferStarted(TransferProgress &progress) {
    std::lock_guard lock(progressMutex_);
    // Only the pointer is kept, so transferEnded must come before the TransferProgress goes away.
    // The first transfer or file end starts the clock for the quiet half second.
    running_.push_back(&progress);
    if (!workStart_) {
        workStart_ = Clock::now();
    }
}

void Session::transferEnded(TransferProgress &progress) {
    std::lock_guard lock(progressMutex_);
    // The ended transfer's bytes move from the running sum into bytesTransferred_, so each byte is
    // counted once.
    running_.erase(std::ranges::find(running_, &progress));
    bytesTransferred_ += progress.bytesDone.load();
}

void Session::fileEnded(const std::string &file, const std::optional<std::string> &written,
                        std::uint64_t size, std::uint64_t transferred) {
    {
        std::lock_guard lock(progressMutex_);
        // What a file did not move still counts as done, so the share can reach 100 %. For
        // example, a 10 MB file that ended after moving 4 MB adds 6 MB. When more was moved than
        // the size, nothing is added.
        bytesSkipped_ += size > transferred ? size - transferred : 0;
        ++filesEnded_;
        if (!workStart_) {
            workStart_ = Clock::now();
        }
    }
    if (setup_.showProgress && written) {
        const QString shown = written->empty()
                                  ? Text(QT_TRANSLATE_NOOP("Session", "Standardausgabe"))
                                  : VisibleName(*written);
        std::lock_guard lock(outputMutex_);
        clearProgressLine();
        // Printed as "file → new name", or "Standardausgabe" when the output went to standard
        // output.
        writeError((VisibleName(file) + QStringLiteral(" → ") + shown + u'\n').toUtf8());
    }
}

void Session::drawProgress() {
    if (!setup_.showProgress) {
        return;
    }
    std::lock_guard lock(progressMutex_);
    // Nothing is drawn before any work started or within QuietProgressStart of it.
    if (!workStart_ || Clock::now() - *workStart_ < QuietProgressStart) {
        return;
    }
    std::uint64_t running = 0;
    for (const TransferProgress *progress : running_) {
        running += progress->bytesDone.load();
    }
    // The rate uses only the bytes actually moved, while the bytes shown as done include the
    // skipped ones. For example, 3 MB moved in 2 s plus 5 MB skipped shows 8 MB done at 1.5 MB/s.
    const std::uint64_t transferred = bytesTransferred_ + running;
    ProgressFigures figures;
    figures.bytesDone = transferred + bytesSkipped_;
    figures.bytesTotal = setup_.bytesTotal;
    figures.filesDone = filesEnded_;
    figures.files = setup_.files;
    const double seconds = std::chrono::duration<double>(Clock::now() - *workStart_).count();
    figures.bytesPerSecond = TransferRate(transferred, seconds);
    // The terminal may be in the middle of a password prompt: no drawing then.
    std::unique_lock output(outputMutex_, std::try_to_lock);
    if (output) {
        // "\r" returns to the start of the line and "\033[K" erases what an older, longer line
        // left behind. progressShown_ tells the next writer to clear the line first.
        writeError("\r" + ProgressLine(figures).toUtf8() + "\033[K");
        progressShown_ = true;
    }
}

void Session::clearProgress() {
    std::lock_guard lock(outputMutex_);
    clearProgressLine();
}

void Session::writeError(const QByteArray &bytes) {
    // A failed write to standard error is ignored.
    [[maybe_unused]] const int error =
        WriteAll(STDERR_FILENO, std::span(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                          static_cast<std::size_t>(bytes.size())));
}

void Session::clearProgressLine() {
    // Only a drawn line is erased, so output stays untouched when no progress was shown.
    if (progressShown_) {
        writeError("\r\033[K");
        progressShown_ = false;
    }
}

}  // namespace nachtwache::cli
