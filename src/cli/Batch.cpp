#include "cli/Batch.h"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <QCoreApplication>

#include "crypt/SecretStack.h"
#include "routines/VisibleText.h"
#include "run/PasswordRetry.h"
#include "run/PasswordRule.h"

namespace nachtwache::cli {

namespace {

constexpr auto DrawingPause = std::chrono::milliseconds(100);

FileOutcome OutcomeOfRefusal(const Refusal &refusal) {
    return refusal.reason == Reason::Cancelled || refusal.reason == Reason::Interrupted
               ? FileOutcome::Cancelled
               : FileOutcome::Failed;
}

QString Text(const char *source) {
    return QCoreApplication::translate("Batch", source);
}

// Says why, unless there is nothing to say, and tells what became of the file.
FileOutcome Refuse(Session &session, const FileJob &file, const Refusal &refusal,
                   std::uint64_t transferred = 0) {
    const QString sentence = Sentence(refusal);
    if (!sentence.isEmpty()) {
        session.report(file.request.path, sentence);
    }
    session.fileEnded(file.request.path, std::nullopt, file.size, transferred);
    return OutcomeOfRefusal(refusal);
}

// Converting: the new container's key, from the call's new password. Where the source's key
// takes long, it is derived on a thread of its own at the same time; otherwise when taken.
class NewKey {
public:
    NewKey(Session &session, Job &job) : session_(session), job_(job) {}
    NewKey(const NewKey &) = delete;
    NewKey &operator=(const NewKey &) = delete;
    ~NewKey() {
        if (helper_.joinable()) {
            // Nobody waits for it any more: it ends within hundredths of a second.
            progress_.cancelRequested = true;
            helper_.join();
        }
    }

    // False when none came (cancelled or refused).
    bool obtainPassword() {
        if (!password_) {
            password_ = session_.newPassword();
        }
        return password_.has_value();
    }

    void beginAlongside() {
        if (!job_.format().keyTakesLong || !password_ || helper_.joinable()) {
            return;
        }
        // The helper would inherit whatever pieces of a password the registers hold.
        ClearVectorRegisters();
        try {
            helper_ = std::thread([this] {
                // Under a limit on memory: the file fails as if derived on the calling thread.
                try {
                    derive();
                } catch (const std::bad_alloc &) {
                    failure_ = std::current_exception();
                }
            });
        } catch (const std::system_error &) {
            // No thread to spare: the key is derived when it is taken.
        }
    }

    Outcome<Key> take() {
        if (helper_.joinable()) {
            helper_.join();
        } else if (!key_) {
            derive();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        return std::move(*key_);
    }

private:
    void derive() {
        key_.emplace(password_ ? UnlockNew(job_, std::move(*password_), progress_)
                               : Outcome<Key>(Refusal{Reason::Cancelled, {}, 0, 0}));
    }

    Session &session_;
    Job &job_;
    std::optional<SecretBytes> password_;
    TransferProgress progress_;
    std::optional<Outcome<Key>> key_;
    std::exception_ptr failure_;
    std::thread helper_;  // last: it goes first, while what it uses is still there
};

// The twin's side of the password loop: the call's one password, the terminal's answers,
// the lines on standard error. A signal ends the wait for a strong key at once; the
// derivation is left to end alone.
class TerminalAsking : public PasswordAsking {
public:
    // newKey: converting, the new key, whose password is asked right after the current
    // one, so that both keys can be derived at once.
    TerminalAsking(Session &session, const std::string &file, NewKey *newKey)
        : session_(session), file_(file), newKey_(newKey) {}

    std::optional<SecretBytes> password() override {
        std::optional<SecretBytes> password = session_.password();
        if (password && newKey_ != nullptr && !newKey_->obtainPassword()) {
            return std::nullopt;
        }
        return password;
    }
    void waitForKey(const Job &, TransferProgress &, const std::function<void()> &derive) override {
        if (newKey_ != nullptr) {
            newKey_->beginAlongside();
        }
        derive();
    }
    void askingAgain(const NotTaken &why) override {
        const auto *wrong = std::get_if<Refusal>(&why);
        session_.askAgain(file_, wrong ? Sentence(Refusal{Reason::WrongPassword, file_, 0, 0})
                                       : DoubtSentence(std::get<Judgement>(why)));
    }
    void givenUp(const Refusal &) override { session_.wrongPasswordGivenUp(file_); }
    DoubtAnswer doubtful(const Judgement &judgement, bool) override {
        return session_.decryptDespiteDoubt(file_, judgement);
    }

private:
    Session &session_;
    const std::string &file_;
    NewKey *newKey_;
};

// A key for the job from the call's password; for a container, one whose decrypted start
// does not raise doubt, or one the terminal accepted all the same.
std::variant<Key, FileOutcome> KeyFor(Session &session, const FileJob &file, Job &job,
                                      NewKey *newKey) {
    TerminalAsking asking(session, file.request.path, newKey);
    AskedKey key = AskForKey(job, asking, session.retryPolicy());
    if (auto *taken = std::get_if<Key>(&key)) {
        return std::move(*taken);
    }
    if (const auto *refusal = std::get_if<Refusal>(&key)) {
        return Refuse(session, file, *refusal);
    }
    session.fileEnded(file.request.path, std::nullopt, file.size, 0);
    switch (std::get<NoKey>(key)) {
        case NoKey::NoPassword:
            return session.passwordRefused() ? FileOutcome::Failed : FileOutcome::Cancelled;
        case NoKey::GivenUp:
            return FileOutcome::Failed;
        case NoKey::Cancelled:
            break;
    }
    return FileOutcome::Cancelled;
}

struct Keys {
    Key key;
    std::optional<Key> newKey;  // converting
};

// The new password may not be the current one where the source gave that away.
std::optional<Refusal> ReusedPassword(Session &session, const Job &job, const FileJob &file) {
    const std::optional<SecretBytes> current = session.password();
    const std::optional<SecretBytes> next = session.newPassword();
    if (!current || !next) {
        return Refusal{Reason::Cancelled, {}, 0, 0};
    }
    return ReusedPasswordRefusal(job.format(), *current, *next, file.request.path);
}

// The source's key and, converting, the new container's, derived at the same time where
// that helps.
std::variant<Keys, FileOutcome> KeysFor(Session &session, const FileJob &file, Job &job) {
    std::optional<NewKey> newKey;
    if (job.direction() == RunDirection::Convert) {
        newKey.emplace(session, job);
    }
    auto key = KeyFor(session, file, job, newKey ? &*newKey : nullptr);
    if (const auto *ended = std::get_if<FileOutcome>(&key)) {
        return *ended;
    }
    Keys keys{std::move(std::get<Key>(key)), std::nullopt};
    if (!newKey) {
        return keys;
    }
    if (const std::optional<Refusal> refusal = ReusedPassword(session, job, file)) {
        return Refuse(session, file, *refusal);
    }
    Outcome<Key> made = newKey->take();
    if (!made.ok()) {
        return Refuse(session, file, made.refusal());
    }
    keys.newKey.emplace(std::move(made.value()));
    return keys;
}

Outcome<std::string> RunWith(Job &&job, Keys &&keys, TransferProgress &progress) {
    if (keys.newKey) {
        return Run(std::move(job), std::move(keys.key), std::move(*keys.newKey), progress);
    }
    return Run(std::move(job), std::move(keys.key), progress);
}

// A test's verdict on standard output, as far as the format can prove it.
FileOutcome Passed(Session &session, const FileJob &file, const FormatTraits &format,
                   std::uint64_t transferred) {
    session.fileEnded(file.request.path, std::nullopt, file.size, transferred);
    const QString line =
        format.wrongPasswordCertain
            ? Text(QT_TRANSLATE_NOOP("Batch", "%1: in Ordnung"))
            : Text(QT_TRANSLATE_NOOP("Batch",
                                     "%1: sieht richtig aus (Format 0100 kann es nicht beweisen)"));
    if (const int error = session.answer(line.arg(VisibleName(file.request.path))); error != 0) {
        session.report(file.request.path,
                       Text(QT_TRANSLATE_NOOP("Batch",
                                              "Das Ergebnis ließ sich nicht auf die "
                                              "Standardausgabe schreiben: %1"))
                           .arg(SystemReason(error)));
        return FileOutcome::Failed;
    }
    return FileOutcome::Done;
}

FileOutcome RunPrepared(Session &session, const FileJob &file, Job &job) {
    auto keys = KeysFor(session, file, job);
    if (const auto *ended = std::get_if<FileOutcome>(&keys)) {
        return *ended;
    }
    const RunDirection direction = job.direction();
    const FormatTraits format = job.format();
    const bool makesContainer =
        direction == RunDirection::Convert || (direction != RunDirection::Test && !job.decrypts());
    const Algorithm made = job.newAlgorithm();
    TransferProgress progress;
    progress.bytesTotal = job.size();
    session.transferStarted(progress);
    Outcome<std::string> written =
        RunWith(std::move(job), std::move(std::get<Keys>(keys)), progress);
    session.transferEnded(progress);
    const std::uint64_t transferred = progress.bytesDone.load();
    if (!written.ok()) {
        return Refuse(session, file, written.refusal(), transferred);
    }
    if (direction == RunDirection::Test) {
        return Passed(session, file, format, transferred);
    }
    // A converted container keeps its name: there is no new one to show.
    session.fileEnded(
        file.request.path,
        direction == RunDirection::Convert ? std::nullopt : std::optional(written.value()),
        file.size, transferred);
    if (makesContainer) {
        // Standard output has no name: the source's stands for it.
        session.containerMade(written.value().empty() ? file.request.path : written.value(), made);
    }
    return FileOutcome::Done;
}

FileOutcome RunOne(const ProgramState &state, Session &session, const FileJob &file) {
    JobRequest request = file.request;
    request.algorithm = state.CryptAlgId;
    Outcome<Job> prepared = Prepare(request);
    // A renamed container, met without -e or -d: the terminal may say to decrypt it.
    if (prepared.ok() && !prepared.value().decrypts() && prepared.value().alreadyEncrypted() &&
        request.direction == RunDirection::ByName) {
        switch (session.renamedContainer(file.request.path)) {
            case DoubtAnswer::GoOn:
                request.direction = RunDirection::Decrypt;
                prepared = Prepare(request);
                break;
            case DoubtAnswer::Cancel:
                session.fileEnded(file.request.path, std::nullopt, file.size, 0);
                return FileOutcome::Cancelled;
            case DoubtAnswer::AskAgain:
            case DoubtAnswer::Skip:
                session.fileEnded(file.request.path, std::nullopt, file.size, 0);
                return FileOutcome::Failed;
        }
    }
    if (!prepared.ok()) {
        return Refuse(session, file, prepared.refusal());
    }
    return RunPrepared(session, file, prepared.value());
}

// Under a limit on memory (ulimit -v) any allocation of a run may fail while another
// file's key derivation holds its 256 MiB: that file fails, said so, and the others go on.
FileOutcome RunOneWithinMemory(const ProgramState &state, Session &session, const FileJob &file) {
    try {
        return RunOne(state, session, file);
    } catch (const std::bad_alloc &) {
        session.report(file.request.path,
                       Text(QT_TRANSLATE_NOOP("Batch",
                                              "Der Arbeitsspeicher reichte nicht; die Datei wurde "
                                              "nicht fertig bearbeitet.")));
        session.fileEnded(file.request.path, std::nullopt, file.size, 0);
        return FileOutcome::Failed;
    }
}

// A fixed pool: never more threads than files or than asked for; when fewer can be
// started, those that did (at least the calling thread) do all the files.
class Pool {
public:
    Pool(const ProgramState &state, Session &session, const std::vector<FileJob> &files)
        : state_(state),
          session_(session),
          files_(files),
          outcomes_(files.size(), FileOutcome::Cancelled) {}

    std::vector<FileOutcome> run(int atOnce) {
        // Each thread's own malloc arena would hold 64 MiB of address space; under a limit
        // on it (ulimit -v) that is space a key derivation of another file needs. The runs
        // allocate little and seldom, so one arena costs them nothing.
        ::mallopt(M_ARENA_MAX, 1);
        const std::size_t workers =
            std::min<std::size_t>(static_cast<std::size_t>(std::max(atOnce, 1)), files_.size());
        // The calling thread works too, unless it draws the progress.
        const bool callerWorks = !session_.drawsProgress();
        std::vector<std::thread> helpers;
        for (std::size_t count = callerWorks ? 1 : 0; count < workers; ++count) {
            try {
                helpers.emplace_back([this] { work(); });
            } catch (const std::system_error &) {
                break;
            }
        }
        if (callerWorks || helpers.empty()) {
            work();
        } else {
            drawUntilDone(helpers.size());
        }
        for (std::thread &helper : helpers) {
            helper.join();
        }
        session_.clearProgress();
        return outcomes_;
    }

private:
    void work() {
        for (std::size_t index = next_++; index < files_.size() && !session_.stopping();
             index = next_++) {
            outcomes_[index] = RunOneWithinMemory(state_, session_, files_[index]);
        }
        std::lock_guard lock(mutex_);
        ++finished_;
        ended_.notify_all();
    }

    void drawUntilDone(std::size_t helpers) {
        std::unique_lock lock(mutex_);
        while (!ended_.wait_for(lock, DrawingPause, [&] { return finished_ == helpers; })) {
            lock.unlock();
            session_.drawProgress();
            lock.lock();
        }
    }

    const ProgramState &state_;
    Session &session_;
    const std::vector<FileJob> &files_;
    std::vector<FileOutcome> outcomes_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::condition_variable ended_;
    std::size_t finished_ = 0;
};

}  // namespace

std::vector<FileOutcome> RunBatch(const ProgramState &state, Session &session,
                                  const std::vector<FileJob> &jobs, int atOnce) {
    std::vector<FileOutcome> outcomes = Pool(state, session, jobs).run(atOnce);
    if (session.passwordRefused()) {
        for (FileOutcome &outcome : outcomes) {
            outcome = outcome == FileOutcome::Cancelled ? FileOutcome::Failed : outcome;
        }
    }
    return outcomes;
}

}  // namespace nachtwache::cli
