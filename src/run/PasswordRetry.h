#pragma once

// The one loop around Unlock and Judge that every front end runs: a password asked for,
// its key derived, a wrong or doubtful one asked for again as the policy allows, until a
// key is taken or the asking ends. The front end asks and words; the loop decides.

#include <functional>
#include <limits>
#include <optional>
#include <variant>

#include "crypt/SecretBytes.h"
#include "run/Module1.h"
#include "run/Refusal.h"
#include "run/TransferProgress.h"

namespace nachtwache {

// What to do with a password whose decryption seems wrong.
enum class DoubtAnswer {
    GoOn,      // decrypt with it all the same
    AskAgain,  // forget it and ask for the password once more
    Skip,      // write nothing for this file
    Cancel,    // the user cancelled the whole run
};

// How a doubt about a password is met.
enum class DoubtRule {
    Ask,    // the person decides, each time
    Wrong,  // counted as a wrong password while another may be asked for; then the person decides
    Fits,   // the password is taken all the same
};

struct RetryPolicy {
    static constexpr int Unlimited = std::numeric_limits<int>::max();
    DoubtRule doubt = DoubtRule::Ask;
    // Further passwords after one that was not taken.
    int retries = 0;
};

// Why a password was not taken: wrong for certain (the refusal), or doubted (the judgement).
using NotTaken = std::variant<Refusal, Judgement>;

// What the loop asks of the front end.
class PasswordAsking {
public:
    virtual ~PasswordAsking() = default;
    // The password as UTF-8; nothing when none comes (cancelled or refused).
    [[nodiscard]] virtual std::optional<SecretBytes> password() = 0;
    // The last password was not taken, and another is asked for next.
    virtual void askingAgain(const NotTaken &why) = 0;
    // The password is wrong for certain and no other will be asked for: the file is given up.
    virtual void givenUp(const Refusal &wrong) = 0;
    // The doubt about a password: the person's answer. AskAgain is on offer only when
    // mayAskAgain; given otherwise, it counts as Skip.
    [[nodiscard]] virtual DoubtAnswer doubtful(const Judgement &judgement, bool mayAskAgain) = 0;
    // Runs derive, which returns once the key is there or progress.cancelRequested was
    // seen. A front end that shows the wait, or lets it be cancelled, does it here.
    virtual void waitForKey(const Job &job, TransferProgress &progress,
                            const std::function<void()> &derive);
};

// How the asking ended without a key.
enum class NoKey {
    NoPassword,  // none came
    GivenUp,     // this file is given up, said so
    Cancelled,   // the whole run is cancelled
};

// The key, how the asking ended, or why the run refuses (any refusal of Unlock other than
// a wrong password).
using AskedKey = std::variant<Key, NoKey, Refusal>;

[[nodiscard]] AskedKey AskForKey(Job &job, PasswordAsking &asking, const RetryPolicy &policy);

}  // namespace nachtwache
