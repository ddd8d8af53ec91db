#pragma once

#include <cstdint>
#include <span>

namespace nachtwache {

struct ReadResult {
    std::size_t count = 0;  // 0 with no error: the end of the source
    int errorNumber = 0;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills as much of buffer as the source gives in one go.
    [[nodiscard]] virtual ReadResult read(std::span<std::uint8_t> buffer) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes all of bytes; returns the system's error number, 0 on success.
    [[nodiscard]] virtual int write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace nachtwache
