#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace nachtwache {

// Work that ends sooner shows no progress at all, in either program.
inline constexpr std::chrono::milliseconds QuietProgressStart{500};

// Shared between the thread that transforms a file and the one that shows how far it got.
struct TransferProgress {
    std::uint64_t bytesTotal = 0;
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> finished{false};
};

}  // namespace nachtwache
