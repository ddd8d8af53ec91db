#include "cli/SecretLine.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "run/Interruption.h"

namespace nachtwache::cli {

namespace {

constexpr std::size_t FirstCapacity = 128;

// A buffer that grows by copying into a larger one; the old one wipes itself as it goes.
class GrowingSecret {
public:
    void append(std::uint8_t byte) {
        if (size_ == buffer_.size()) {
            SecretBytes larger(std::max(FirstCapacity, buffer_.size() * 2));
            std::copy_n(buffer_.bytes().begin(), size_, larger.bytes().begin());
            buffer_ = std::move(larger);
        }
        buffer_.bytes()[size_++] = byte;
    }
    std::size_t size() const { return size_; }

    SecretBytes take(bool withoutCarriageReturn) {
        const std::size_t length =
            withoutCarriageReturn && size_ > 0 && buffer_.bytes()[size_ - 1] == '\r' ? size_ - 1
                                                                                     : size_;
        SecretBytes line(length);
        std::copy_n(buffer_.bytes().begin(), length, line.bytes().begin());
        return line;
    }

private:
    SecretBytes buffer_;
    std::size_t size_ = 0;
};

constexpr int StopCheckMilliseconds = 100;

enum class Wait { Readable, Stopped, Failed };

// A signal may reach any thread, so the wait cannot count on being interrupted itself.
Wait WaitForInput(int fd, const std::function<bool()> &stopped) {
    if (!stopped) {
        return Wait::Readable;
    }
    pollfd watched{fd, POLLIN, 0};
    for (;;) {
        if (stopped()) {
            return Wait::Stopped;
        }
        const int ready = ::poll(&watched, 1, StopCheckMilliseconds);
        if (ready > 0) {
            return Wait::Readable;
        }
        if (ready < 0 && errno != EINTR) {
            return Wait::Failed;
        }
    }
}

}  // namespace

SecretLine ReadSecretLine(int fd, const std::function<bool()> &stopped) {
    GrowingSecret line;
    for (;;) {
        const Wait wait = WaitForInput(fd, stopped);
        if (wait == Wait::Stopped) {
            return {LineOutcome::Interrupted, {}, 0};
        }
        std::uint8_t byte = 0;
        const ssize_t count = wait == Wait::Failed ? -1 : ::read(fd, &byte, 1);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {LineOutcome::Failed, {}, errno};
        }
        if (count == 0 && line.size() == 0) {
            return {LineOutcome::NothingThere, {}, 0};
        }
        if (count == 0 || byte == '\n') {
            return {LineOutcome::Line, line.take(count != 0), 0};
        }
        line.append(byte);
        byte = 0;
    }
}

bool InterruptionNoted() {
    return PendingInterruption() != 0;
}

}  // namespace nachtwache::cli
