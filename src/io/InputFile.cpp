#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/Wakeup.h"

namespace nachtwache {

namespace {

// Reads until the buffer is full or the file ends; readSome gets the unfilled rest and how
// much is filled already. An interruption ends the reading only once the program is told
// to stop; it is then reported as EINTR.
template <typename ReadSome>
ReadResult Fill(std::span<std::uint8_t> buffer, ReadSome readSome) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = readSome(buffer.subspan(filled), filled);
        // EAGAIN: a descriptor handed over non-blocking has nothing yet; the next wait
        // waits for it.
        if (count < 0 && (errno == EINTR || errno == EAGAIN) && !WakeNoted()) {
            continue;
        }
        if (count < 0) {
            return {filled, errno};
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    return {filled, 0};
}

bool SameTime(const timespec &first, const timespec &second) {
    return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
}

}  // namespace

InputFile InputFile::Open(const std::string &path, int &errorNumber) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) {
        errorNumber = errno;
        return Failed();
    }
    if (!S_ISREG(status.st_mode)) {
        errorNumber = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return Failed();
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        errorNumber = errno;
        return Failed();
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    InputFile input(std::move(file), static_cast<std::uint64_t>(status.st_size),
                    static_cast<std::uint32_t>(status.st_mode & 07777));
    input.identity_ = status;
    return input;
}

InputFile InputFile::OpenDescriptor(int fd, int &errorNumber) {
    FileDescriptor file(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) {
        errorNumber = errno;
        return Failed();
    }
    if (S_ISDIR(status.st_mode)) {
        errorNumber = EISDIR;
        return Failed();
    }
    // A pipe's own bits (private for an anonymous one) bound what comes of it, as a file's do.
    const auto permissions = static_cast<std::uint32_t>(status.st_mode & 07777);
    if (!S_ISREG(status.st_mode)) {
        return {std::move(file), 0, permissions, false};
    }
    // A file handed over may have been read partly already; the rest is the source.
    const off_t start = ::lseek(file.get(), 0, SEEK_CUR);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const auto offset = static_cast<std::uint64_t>(start < 0 ? 0 : start);
    InputFile input(std::move(file), offset < size ? size - offset : 0, permissions);
    input.start_ = offset;
    input.identity_ = status;
    return input;
}

bool InputFile::unchangedSinceOpened() const {
    if (!sized_) {
        return true;
    }
    struct stat now {};
    if (::fstat(file_.get(), &now) != 0) {
        return false;
    }
    return now.st_dev == identity_.st_dev && now.st_ino == identity_.st_ino &&
           now.st_size == identity_.st_size && SameTime(now.st_mtim, identity_.st_mtim) &&
           SameTime(now.st_ctim, identity_.st_ctim);
}

ReadResult InputFile::read(std::span<std::uint8_t> buffer) {
    const ReadResult result = Fill(buffer, [this](std::span<std::uint8_t> rest, std::size_t) {
        // A pipe, FIFO or terminal may stay silent for ever: wait where a signal ends it.
        if (!sized_) {
            switch (WaitForInput(file_.get())) {
                case InputWait::Woken:
                    errno = EINTR;
                    return ssize_t{-1};
                case InputWait::Failed:
                    return ssize_t{-1};
                case InputWait::Ready:
                case InputWait::TimedOut:
                    break;
            }
        }
        return ::read(file_.get(), rest.data(), rest.size());
    });
    position_ += result.count;
    return result;
}

ReadResult InputFile::peek(std::span<std::uint8_t> buffer) const {
    return Fill(buffer, [this](std::span<std::uint8_t> rest, std::size_t filled) {
        return ::pread(file_.get(), rest.data(), rest.size(),
                       static_cast<off_t>(start_ + position_ + filled));
    });
}

}  // namespace nachtwache
