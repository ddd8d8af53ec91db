#pragma once

// The files of a call, up to N at once on a fixed pool of threads; a file that fails does
// not stop the others.

#include <vector>

#include "cli/Plan.h"
#include "cli/Session.h"
#include "run/ProgramState.h"

namespace nachtwache::cli {

enum class FileOutcome { Done, Failed, Cancelled };

// The calling thread draws the progress meanwhile, or works along when there is none. Files that
// were not started because the call was cancelled count as cancelled, because the password was
// refused as failed.
[[nodiscard]] std::vector<FileOutcome> RunBatch(const ProgramState &state, Session &session,
                                                const std::vector<FileJob> &jobs, int atOnce);

}  // namespace nachtwache::cli
