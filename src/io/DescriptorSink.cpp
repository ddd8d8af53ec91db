#include "io/DescriptorSink.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "io/FileDescriptor.h"
#include "io/Wakeup.h"

namespace nachtwache {

namespace {

// A file or a disk takes what it is given; nothing to wait for that a signal should end.
int WriteBlocking(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(count));
    }
    return 0;
}

// Writes what fd takes now; where it takes nothing, waits until it does or the program is
// told to stop (EINTR). writeSome must not block: it gives EAGAIN instead.
template <typename WriteSome>
int WriteWhenTaken(int fd, std::span<const std::uint8_t> bytes, WriteSome writeSome) {
    while (!bytes.empty()) {
        const ssize_t count = writeSome(bytes);
        if (count >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(count));
            continue;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return errno;
        }
        switch (WaitForOutput(fd)) {
            case InputWait::Woken:
                return EINTR;
            case InputWait::Failed:
                return errno;
            case InputWait::Ready:
            case InputWait::TimedOut:
                break;
        }
    }
    return 0;
}

bool TakesSomeNow(int fd) {
    pollfd watched{fd, POLLOUT, 0};
    return ::poll(&watched, 1, 0) > 0;
}

// A pipe, FIFO or terminal of our own without O_NONBLOCK, which we must not set on a
// description others share: a second description of the same object, non-blocking.
FileDescriptor NonBlockingTwin(int fd, const struct stat &status) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    FileDescriptor twin(
        ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_APPEND));
    struct stat twinStatus {};
    if (twin.valid() &&
        (::fstat(twin.get(), &twinStatus) != 0 || twinStatus.st_dev != status.st_dev ||
         twinStatus.st_ino != status.st_ino)) {
        return FileDescriptor();
    }
    return twin;
}

}  // namespace

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    struct stat status {};
    if (bytes.empty() || ::fstat(fd, &status) != 0 || S_ISREG(status.st_mode) ||
        S_ISBLK(status.st_mode)) {
        return WriteBlocking(fd, bytes);
    }
    if (S_ISSOCK(status.st_mode)) {
        return WriteWhenTaken(fd, bytes, [fd](std::span<const std::uint8_t> rest) {
            return ::send(fd, rest.data(), rest.size(), MSG_DONTWAIT);
        });
    }
    // Only a pipe or a terminal is opened anew: another device may act on an open or a
    // close (a tape rewinds).
    const bool reopened = S_ISFIFO(status.st_mode) || ::isatty(fd) == 1;
    if (const FileDescriptor twin = reopened ? NonBlockingTwin(fd, status) : FileDescriptor();
        twin.valid()) {
        return WriteWhenTaken(twin.get(), bytes, [&twin](std::span<const std::uint8_t> rest) {
            return ::write(twin.get(), rest.data(), rest.size());
        });
    }
    // No second description (no /proc, another device): a pipe that shows room takes a page
    // without blocking; a signal ends the wait for that room.
    return WriteWhenTaken(fd, bytes, [fd](std::span<const std::uint8_t> rest) {
        if (!TakesSomeNow(fd)) {
            errno = EAGAIN;
            return ssize_t{-1};
        }
        return ::write(fd, rest.data(), std::min<std::size_t>(rest.size(), PIPE_BUF));
    });
}

}  // namespace nachtwache
