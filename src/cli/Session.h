#pragma once

// What the file runs of one call share: the one password, standard error, the terminal
// and the progress display. Every member may be called from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/CallPassword.h"
#include "cli/Terminal.h"
#include "run/Module1.h"
#include "run/PasswordRetry.h"
#include "run/PasswordRule.h"
#include "run/TransferProgress.h"

namespace nachtwache::cli {

struct SessionSetup {
    PasswordPurpose purpose = PasswordPurpose::OpenContainer;
    QString prompt;
    // When every file to encrypt turned out a container to decrypt: asked once, so.
    QString decryptingPrompt;
    int filesToEncrypt = 0;
    bool showProgress = false;  // standard error is a terminal and -q was not given
    bool quiet = false;         // -q: no word on the kind made nor on a new password's strength
    std::optional<std::uint64_t> bytesTotal;
    int files = 0;
    bool force = false;  // a password that seems wrong is taken all the same
    RunDirection direction = RunDirection::ByName;  // as the call asked
    // Converting: the new password's rules and prompt.
    PasswordPurpose newPurpose = PasswordPurpose::NewStrongContainer;
    QString newPrompt;
};

using nachtwache::DoubtAnswer;

// Reads the password given through --password-file or --password-fd, for this purpose.
using GivenPassword = std::function<CallPassword(PasswordPurpose, Terminal *)>;

class Session {
public:
    // given: where the password was given; without it the terminal is asked. Either is
    // asked only when a run first needs the password, after its file was looked at.
    // givenNew: the same for the new password of a conversion.
    Session(SessionSetup setup, std::optional<Terminal> terminal, GivenPassword given,
            GivenPassword givenNew = {});

    // A copy of the call's password; empty when it was cancelled or refused.
    [[nodiscard]] std::optional<SecretBytes> password();
    // Converting: a copy of the call's new password, asked once, after the current one;
    // empty when it was cancelled or refused.
    [[nodiscard]] std::optional<SecretBytes> newPassword();
    // Obtains the password now, before any file is looked at: for a password whose line
    // comes first on the standard input that a file is read from.
    void obtainPasswordNow();
    [[nodiscard]] bool passwordRefused() const;
    // True once no further file should start: interrupted, or the password cancelled. A
    // refused password stops nothing: each further file is still looked at, so that its
    // own fault is named, and fails quietly where it needs the password.
    [[nodiscard]] bool stopping() const;

    // A message of one file's run, as one line on standard error naming the file.
    void report(const std::string &file, const QString &message);
    // How a password that is not taken is met: a single file whose password was typed is
    // asked for again, up to three times, a doubt counting as a wrong password meanwhile.
    // Otherwise another password would not serve the other files: the terminal may let a
    // doubtful file go on, otherwise nothing is written for it. With --force a doubt is
    // no reason to stop.
    [[nodiscard]] RetryPolicy retryPolicy() const;
    // The password was not taken, said with why, and the next run's is asked for anew.
    void askAgain(const std::string &file, const QString &why);
    // The password is wrong for certain and the file is given up, said so.
    void wrongPasswordGivenUp(const std::string &file);
    // The terminal's yes (GoOn) or Ctrl-C (Cancel) to a doubt; otherwise Skip, said so.
    DoubtAnswer decryptDespiteDoubt(const std::string &file, const Judgement &judgement);
    // A file to encrypt is a container already: GoOn to decrypt it, when a terminal says
    // so; otherwise Skip, said so (-e encrypts it again), or Cancel. Once no file is left
    // to encrypt, the password is asked for as for decrypting: once.
    DoubtAnswer renamedContainer(const std::string &file);
    // A line of the program's own on standard error.
    void say(const QString &line);
    // A container of this kind was made under the name: said where it keeps out only the
    // curious, unless quiet.
    void containerMade(const std::string &name, Algorithm algorithm);
    // A line of the call's result on standard output; the system's error number when it
    // could not be written, else 0.
    [[nodiscard]] int answer(const QString &line);

    // A transfer whose counters the progress display reads until it ends.
    void transferStarted(TransferProgress &progress);
    void transferEnded(TransferProgress &progress);
    // written: the new file's name, empty for standard output; nothing when the file
    // failed. transferred: what its transfer moved, counted already.
    void fileEnded(const std::string &file, const std::optional<std::string> &written,
                   std::uint64_t size, std::uint64_t transferred);
    // Whether a progress line is shown at all: on a terminal, without -q.
    bool drawsProgress() const { return setup_.showProgress; }
    // Called every so often from one thread; shows nothing in the first half second.
    void drawProgress();
    void clearProgress();

private:
    // Expects passwordMutex_ and outputMutex_ to be held.
    // The terminal's yes (GoOn), Ctrl-C (Cancel), or else givenUp said (Skip).
    DoubtAnswer askOrGiveUp(const std::string &file, const QString &found, const QString &question,
                            const QString &givenUp);
    // Expects passwordMutex_ to be held.
    void obtainOnce(std::optional<CallPassword> &password, CallPassword (Session::*obtain)());
    // These three expect passwordMutex_ and outputMutex_ to be held.
    CallPassword obtainPassword();
    CallPassword obtainNewPassword();
    CallPassword given(const GivenPassword &source, PasswordPurpose purpose);
    // These two expect outputMutex_ to be held.
    void writeError(const QByteArray &bytes);
    void clearProgressLine();

    const SessionSetup setup_;
    std::optional<Terminal> terminal_;

    mutable std::mutex passwordMutex_;  // taken before outputMutex_, never after
    std::optional<CallPassword> password_;
    std::optional<CallPassword> newPassword_;
    const GivenPassword given_;
    const GivenPassword givenNew_;
    int filesToEncrypt_;
    std::atomic<bool> passwordCancelled_{false};
    const bool passwordTyped_;

    std::mutex outputMutex_;  // standard error and the terminal
    bool progressShown_ = false;

    std::mutex progressMutex_;  // taken before outputMutex_, never after
    std::vector<TransferProgress *> running_;
    std::optional<std::chrono::steady_clock::time_point> workStart_;
    std::uint64_t bytesTransferred_ = 0;  // by transfers that ended
    std::uint64_t bytesSkipped_ = 0;      // of files that ended, never transferred
    int filesEnded_ = 0;
};

}  // namespace nachtwache::cli
