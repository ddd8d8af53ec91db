#pragma once

#include <atomic>
#include <cstdint>

namespace nachtwache {

// Shared between the thread that transforms a file and the one that shows how far it got.
struct TransferProgress {
    std::uint64_t bytesTotal = 0;
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> finished{false};
};

}  // namespace nachtwache
