#include "cli/Batch.h"

#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <QCoreApplication>

#include "run/PasswordRetry.h"

namespace nachtwache::cli {

namespace {

constexpr auto DrawingPause = std::chrono::milliseconds(100);

FileOutcome OutcomeOfRefusal(const Refusal &refusal) {
    return refusal.reason == Reason::Cancelled || refusal.reason == Reason::Interrupted
               ? FileOutcome::Cancelled
               : FileOutcome::Failed;
}

// Says why, unless there is nothing to say, and tells what became of the file.
FileOutcome Refuse(Session &session, const FileJob &file, const Refusal &refusal) {
    const QString sentence = Sentence(refusal);
    if (!sentence.isEmpty()) {
        session.report(file.request.path, sentence);
    }
    session.fileEnded(file.request.path, std::nullopt, file.size, 0);
    return OutcomeOfRefusal(refusal);
}

// The twin's side of the password loop: the call's one password, the terminal's answers,
// the lines on standard error. A signal ends the wait for a strong key at once; the
// derivation is left to end alone.
class TerminalAsking : public PasswordAsking {
public:
    TerminalAsking(Session &session, const std::string &file) : session_(session), file_(file) {}

    std::optional<SecretBytes> password() override { return session_.password(); }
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
};

// A key for the job from the call's password; for a container, one whose decrypted start
// does not raise doubt, or one the terminal accepted all the same.
std::variant<Key, FileOutcome> KeyFor(Session &session, const FileJob &file, Job &job) {
    TerminalAsking asking(session, file.request.path);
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
    Job &job = prepared.value();
    auto key = KeyFor(session, file, job);
    if (const auto *ended = std::get_if<FileOutcome>(&key)) {
        return *ended;
    }
    TransferProgress progress;
    progress.bytesTotal = job.size();
    session.transferStarted(progress);
    Outcome<std::string> written = Run(std::move(job), std::move(std::get<Key>(key)), progress);
    session.transferEnded(progress);
    if (!written.ok()) {
        const QString sentence = Sentence(written.refusal());
        if (!sentence.isEmpty()) {
            session.report(file.request.path, sentence);
        }
        session.fileEnded(file.request.path, std::nullopt, file.size, progress.bytesDone.load());
        return OutcomeOfRefusal(written.refusal());
    }
    session.fileEnded(file.request.path, written.value(), file.size, progress.bytesDone.load());
    return FileOutcome::Done;
}

// Under a limit on memory (ulimit -v) any allocation of a run may fail while another
// file's key derivation holds its 256 MiB: that file fails, said so, and the others go on.
FileOutcome RunOneWithinMemory(const ProgramState &state, Session &session, const FileJob &file) {
    try {
        return RunOne(state, session, file);
    } catch (const std::bad_alloc &) {
        session.report(
            file.request.path,
            QCoreApplication::translate("Batch",
                                        "Der Arbeitsspeicher reichte nicht; die Datei wurde nicht "
                                        "fertig bearbeitet."));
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
