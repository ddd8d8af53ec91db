#include "run/PasswordRetry.h"

namespace nachtwache {

void PasswordAsking::waitForKey(const Job &, TransferProgress &,
                                const std::function<void()> &derive) {
    derive();
}

namespace {

// The key from one password. A cancel during the wait is final, even when the key came a
// moment later: nobody waits for it any more.
Outcome<Key> KeyOf(Job &job, PasswordAsking &asking, SecretBytes password) {
    TransferProgress progress;
    progress.bytesTotal = job.size();
    std::optional<Outcome<Key>> key;
    asking.waitForKey(job, progress, [&] {
        key.emplace(Unlock(job, std::move(password), progress));
        progress.finished = true;
    });
    if (progress.cancelRequested.load() || !key) {
        return Refusal{Reason::Cancelled, {}, 0, 0};
    }
    return std::move(*key);
}

// What becomes of a doubtful password, by the rule and the retries left.
DoubtAnswer AnswerToDoubt(PasswordAsking &asking, const Judgement &judgement, DoubtRule rule,
                          bool mayAskAgain) {
    switch (rule) {
        case DoubtRule::Fits:
            return DoubtAnswer::GoOn;
        case DoubtRule::Wrong:
            if (mayAskAgain) {
                asking.askingAgain(judgement);
                return DoubtAnswer::AskAgain;
            }
            break;
        case DoubtRule::Ask:
            break;
    }
    const DoubtAnswer answer = asking.doubtful(judgement, mayAskAgain);
    return answer == DoubtAnswer::AskAgain && !mayAskAgain ? DoubtAnswer::Skip : answer;
}

}  // namespace

AskedKey AskForKey(Job &job, PasswordAsking &asking, const RetryPolicy &policy) {
    // The strong container's check value tells a wrong password for certain; the original's
    // can only be doubted by its decrypted start.
    const bool wrongIsCertain = job.format().wrongPasswordCertain;
    for (int retries = 0;; ++retries) {
        const bool mayAskAgain = retries < policy.retries;
        std::optional<SecretBytes> password = asking.password();
        if (!password) {
            return NoKey::NoPassword;
        }
        Outcome<Key> key = KeyOf(job, asking, std::move(*password));
        if (!key.ok() && key.refusal().reason == Reason::WrongPassword) {
            if (mayAskAgain) {
                asking.askingAgain(key.refusal());
                continue;
            }
            asking.givenUp(key.refusal());
            return NoKey::GivenUp;
        }
        if (!key.ok()) {
            return key.refusal();
        }
        if (!job.decrypts() || wrongIsCertain) {
            return std::move(key.value());
        }
        const Judgement judgement = Judge(job, key.value());
        if (judgement.fits) {
            return std::move(key.value());
        }
        switch (AnswerToDoubt(asking, judgement, policy.doubt, mayAskAgain)) {
            case DoubtAnswer::GoOn:
                return std::move(key.value());
            case DoubtAnswer::AskAgain:
                continue;
            case DoubtAnswer::Skip:
                return NoKey::GivenUp;
            case DoubtAnswer::Cancel:
                return NoKey::Cancelled;
        }
    }
}

}  // namespace nachtwache
