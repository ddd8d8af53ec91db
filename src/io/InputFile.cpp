#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace nachtwache {

InputFile InputFile::Open(const std::string &path, int &errorNumber) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) {
        errorNumber = errno;
        return {FileDescriptor(), 0, 0};
    }
    if (!S_ISREG(status.st_mode)) {
        errorNumber = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return {FileDescriptor(), 0, 0};
    }
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        errorNumber = errno;
        return {FileDescriptor(), 0, 0};
    }
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::move(file), static_cast<std::uint64_t>(status.st_size),
            static_cast<std::uint32_t>(status.st_mode & 07777)};
}

ReadResult InputFile::read(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t count = ::read(file_.get(), buffer.data() + filled, buffer.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            position_ += filled;
            return {filled, errno};
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
    }
    position_ += filled;
    return {filled, 0};
}

}  // namespace nachtwache
