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
    progress.bytesTotal = job.size();
    // Once bytes have moved, the run's handling of signals is in place too.
    std::thread watcher([&] {
        bool told = false;
        while (!progress.finished.load()) {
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
    progress.finished = true;
    watcher.join();
    return written;
}

ScriptedResult ScriptedRun::run(JobRequest request) {
    Outcome<Job> prepared = Prepare(std::move(request));
    if (!prepared.ok()) {
        return refused(prepared.refusal());
    }
    Job &job = prepared.value();
    for (;;) {
        ++passwordsAsked;
        if (passwords.empty() || !passwords.front()) {
            return {ExitStatus::Cancelled, {}};
        }
        SecretBytes password = Utf8Of(*passwords.front());
        passwords.pop_front();
        BeginGroundwork(job);
        Outcome<Key> key = Unlock(job, std::move(password));
        if (!key.ok()) {
            return refused(key.refusal());
        }
        const Judgement judgement = job.decrypts() ? Judge(job, key.value()) : Judgement{};
        if (!judgement.fits) {
            doubts.push_back(judgement);
            const DoubtReply reply = doubtReplies.empty() ? DoubtReply::GoOn : doubtReplies.front();
            if (!doubtReplies.empty()) {
                doubtReplies.pop_front();
            }
            if (reply == DoubtReply::Stop) {
                return {ExitStatus::Failed, {}};
            }
            if (reply == DoubtReply::AskAgain) {
                continue;
            }
        }
        Outcome<std::string> written = transfer(std::move(job), std::move(key.value()));
        if (!written.ok()) {
            return refused(written.refusal());
        }
        return {ExitStatus::Done, written.value()};
    }
}

ScriptedResult ScriptedRun::run(const std::string &path, Algorithm algorithm) {
    JobRequest request;
    request.path = path;
    request.algorithm = algorithm;
    return run(std::move(request));
}

}  // namespace nachtwache::test
