#pragma once

// A front end for tests that drives the run's calls through the programs' own password
// loop: a password from a script, the doubt answered from a script, the transfer watched
// so that it can be cancelled midway. It records what a program would have said.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "run/ExitStatus.h"
#include "run/Module1.h"
#include "run/PasswordRetry.h"

namespace nachtwache::test {

enum class DoubtReply { GoOn, AskAgain, Stop };

struct ScriptedResult {
    ExitStatus status = ExitStatus::Failed;
    std::string written;  // the new file's name, when one was written
};

class ScriptedRun {
public:
    // One entry for each password asked for; empty means the user cancels.
    std::deque<std::optional<QString>> passwords;
    // Replies to a doubt, in order; GoOn when the script runs out.
    std::deque<DoubtReply> doubtReplies;
    // Called once the transfer has begun.
    std::function<void()> whenWorking;
    // Stops the transfer once this much has been written.
    std::optional<std::uint64_t> cancelAtBytes;
    // Unless a test says otherwise: a wrong password ends the run, a doubt is asked.
    RetryPolicy policy{DoubtRule::Ask, 0};

    std::vector<QString> messages;  // the sentences of the refusals
    std::vector<Reason> reasons;
    int passwordsAsked = 0;
    std::vector<Judgement> doubts;
    int transfers = 0;

    ScriptedResult run(JobRequest request);
    // The plain run of a path by its name.
    ScriptedResult run(const std::string &path, Algorithm algorithm = Algorithm::Md2);

private:
    class Asking;
    ScriptedResult refused(const Refusal &refusal);
    Outcome<std::string> transfer(Job job, Key key);
};

}  // namespace nachtwache::test
