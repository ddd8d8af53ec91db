/*
 * Drives a job through the run's own steps for tests. run prepares the job, gets a key through the
 * password loop with Asking answering from the script, then transfers the job while a watcher
 * thread plays the user. Any step that fails goes through refused, which records the reason and
 * turns it into an exit status. Asking and transfer write into the same public vectors and
 * counters that the test reads afterwards.
 */
#include "support/ScriptedRun.h"

#include <chrono>
#include <thread>

#include "run/PasswordRule.h"

namespace nachtwache::test {

namespace {

SecretBytes Utf8Of(const QString &typed) {
    return Utf8Password({reinterpret_cast<const char16_t *>(typed.utf16()),
                         static_cast<std::size_t>(typed.size())});
}

}  // namespace

ScriptedResult ScriptedRun::refused(const Refusal &refusal) {
    // Every reason is recorded. Only a refusal other than a cancel or an interruption leaves a
    // sentence in messages and ends as Failed.
    reasons.push_back(refusal.reason);
    switch (refusal.reason) {
        case Reason::Cancelled:
            return {ExitStatus::Cancelled, {}};
        case Reason::Interrupted:
            return {InterruptedBy(refusal.signalNumber), {}};
        default:
            messages.push_back(Sentence(refusal));
            return {ExitStatus::Failed, {}};
    }
}

// The run stays on the calling thread, as in the programs, so that a fault injected by
// counting one thread's calls finds the same calls; a watcher presses "Abbrechen".
Outcome<std::string> ScriptedRun::transfer(Job job, Key key) {
    ++transfers;
    TransferProgress progress;
    // The size is read here, before job is moved into Run below.
    progress.bytesTotal = job.size();
    // Once bytes have moved, the run's handling of signals is in place too.
    std::thread watcher([&] {
        bool told = false;
        while (!progress.finished.load()) {
            // whenWorking runs at most once, and only after the first byte has moved. A job that
            // moves no bytes never calls it.
            if (!told && progress.bytesDone.load() > 0) {
                told = true;
                if (whenWorking) {
                    whenWorking();
                }
            }
            if (cancelAtBytes && progress.bytesDone.load() >= *cancelAtBytes) {
                progress.cancelRequested = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Outcome<std::string> written = Run(std::move(job), std::move(key), progress);
    // Set once Run has returned, so the watcher's loop ends; without it the join would wait
    // forever.
    progress.finished = true;
    watcher.join();
    return written;
}

// The script's side of the password loop, recording what was asked and said.
class ScriptedRun::Asking : public PasswordAsking {
public:
    explicit Asking(ScriptedRun &script) : script_(script) {}

    std::optional<SecretBytes> password() override {
        ++script_.passwordsAsked;
        // A null entry is not popped. It stays at the front, so this ask and every later one
        // return a cancel.
        if (script_.passwords.empty() || !script_.passwords.front()) {
            return std::nullopt;
        }
        SecretBytes password = Utf8Of(*script_.passwords.front());
        script_.passwords.pop_front();
        return password;
    }
    void askingAgain(const NotTaken &why) override {
        // NotTaken holds either a refusal, which is said like a final one, or a judgement, which
        // is kept as a doubt.
        if (const auto *wrong = std::get_if<Refusal>(&why)) {
            said(*wrong);
        } else {
            script_.doubts.push_back(std::get<Judgement>(why));
        }
    }
    void givenUp(const Refusal &wrong) override { said(wrong); }
    // The flag is not looked at. The script alone picks the reply, GoOn once it has run out, and
    // Stop becomes Skip.
    DoubtAnswer doubtful(const Judgement &judgement, bool) override {
        script_.doubts.push_back(judgement);
        const DoubtReply reply =
            script_.doubtReplies.empty() ? DoubtReply::GoOn : script_.doubtReplies.front();
        if (!script_.doubtReplies.empty()) {
            script_.doubtReplies.pop_front();
        }
        switch (reply) {
            case DoubtReply::GoOn:
                return DoubtAnswer::GoOn;
            case DoubtReply::AskAgain:
                return DoubtAnswer::AskAgain;
            case DoubtReply::Stop:
                break;
        }
        return DoubtAnswer::Skip;
    }

private:
    void said(const Refusal &refusal) {
        script_.reasons.push_back(refusal.reason);
        script_.messages.push_back(Sentence(refusal));
    }

    ScriptedRun &script_;
};

ScriptedResult ScriptedRun::run(JobRequest request) {
    Outcome<Job> prepared = Prepare(std::move(request));
    if (!prepared.ok()) {
        return refused(prepared.refusal());
    }
    Job &job = prepared.value();
    Asking asking(*this);
    AskedKey key = AskForKey(job, asking, policy);
    if (const auto *refusal = std::get_if<Refusal>(&key)) {
        return refused(*refusal);
    }
    if (const auto *ended = std::get_if<NoKey>(&key)) {
        // A run that ended without a key adds no sentence here. GivenUp ends as Failed, and any
        // other end as Cancelled.
        return {*ended == NoKey::GivenUp ? ExitStatus::Failed : ExitStatus::Cancelled, {}};
    }
    Outcome<std::string> written = transfer(std::move(job), std::move(std::get<Key>(key)));
    if (!written.ok()) {
        return refused(written.refusal());
    }
    return {ExitStatus::Done, written.value()};
}

ScriptedResult ScriptedRun::run(const std::string &path, Algorithm algorithm) {
    JobRequest request;
    request.path = path;
    request.algorithm = algorithm;
    return run(std::move(request));
}

}  // namespace nachtwache::test
