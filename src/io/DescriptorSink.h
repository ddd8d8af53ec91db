#pragma once

#include <cstdint>
#include <span>

#include "io/ByteStreams.h"

namespace nachtwache {

// Writes all of bytes, going on after interruptions and short writes; returns the
// system's error number, 0 on success. A pipe, FIFO, socket or terminal that takes nothing
// for a while (a reader that stopped reading) is waited for where a signal the run notes
// ends the wait (io/Wakeup.h): EINTR then. What it takes meanwhile is written, after a
// signal too.
[[nodiscard]] int WriteAll(int fd, std::span<const std::uint8_t> bytes);

// A descriptor that is already open, such as standard output, written as the bytes come.
// It is borrowed: it stays open when the sink goes.
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    [[nodiscard]] int write(std::span<const std::uint8_t> bytes) override {
        return WriteAll(fd_, bytes);
    }

private:
    int fd_;
};

}  // namespace nachtwache
