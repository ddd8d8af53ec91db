#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace nachtwache {

// Owns an open file descriptor and closes it when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept {
        FileDescriptor old(std::exchange(fd_, other.release()));
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports the error that close may be the first to see.
    int close() {
        const int result = ::close(release());
        return result == 0 ? 0 : errno;
    }

private:
    int fd_ = -1;
};

}  // namespace nachtwache
