#pragma once

namespace nachtwache {

enum class ExitStatus {
    Done = 0,
    Failed = 1,  // refused or failed, after a message
    Cancelled = 2,
};

}  // namespace nachtwache
