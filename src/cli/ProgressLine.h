#pragma once

// The line on standard error that rewrites itself while the files are worked on.

#include <cstdint>
#include <optional>

#include <QString>

namespace nachtwache::cli {

struct ProgressFigures {
    std::uint64_t bytesDone = 0;
    std::optional<std::uint64_t> bytesTotal;  // empty when a source has no size
    double bytesPerSecond = 0;                // 0 while unknown
    int filesDone = 0;
    int files = 0;
};

// " 37 % · 3 von 20 Dateien · 385 MB/s · noch 0:12", shorter where a figure is unknown.
[[nodiscard]] QString ProgressLine(const ProgressFigures &figures);

// The bytes per second so far; 0 (unknown) until a mebibyte has moved: until then the time
// went to keys rather than to bytes, and the time left would be a wild guess.
[[nodiscard]] double TransferRate(std::uint64_t transferred, double seconds);

// "0:12", "12:05", "1:02:05".
[[nodiscard]] QString DurationText(std::uint64_t seconds);

}  // namespace nachtwache::cli
