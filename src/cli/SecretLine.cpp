#include "cli/SecretLine.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

enum class Wait { Readable, Woken, Failed };

Wait WaitForInput(int fd, int wakeFd) {
    if (wakeFd < 0) {
        return Wait::Readable;
    }
    pollfd watched[] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        if (::poll(watched, 2, -1) >= 0) {
            return watched[1].revents != 0 ? Wait::Woken : Wait::Readable;
        }
        if (errno != EINTR) {
            return Wait::Failed;
        }
    }
}

}  // namespace

SecretLine ReadSecretLine(int fd, int wakeFd) {
    GrowingSecret line;
    for (;;) {
        const Wait wait = WaitForInput(fd, wakeFd);
        if (wait == Wait::Woken) {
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

}  // namespace nachtwache::cli
