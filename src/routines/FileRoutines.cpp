#include "routines/FileRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "routines/NumberRoutines.h"

namespace nachtwache {

namespace {

constexpr std::size_t ReadChunk = std::size_t{1} << 20;
constexpr mode_t NewFileMode = 0666;  // narrowed by the user's umask

// Closes on scope exit unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd) {
        FileDescriptor old(fd_);
        fd_ = fd;
    }
    // Closes now and reports the error that close may be the first to see.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string::size_type LastSeparator(const std::string &path) {
    return path.rfind('/');
}

// Opens without blocking on a FIFO that took the file's place, and refuses anything
// that is not a regular file.
int OpenRegularForReading(const std::string &path, FileDescriptor &descriptor) {
    FileDescriptor opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened.valid()) {
        return errno;
    }
    struct stat status {};
    if (::fstat(opened.get(), &status) != 0) {
        return errno;
    }
    if (!S_ISREG(status.st_mode)) {
        return S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    }
    const int flags = ::fcntl(opened.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return errno;
    }
    descriptor.reset(opened.release());
    return 0;
}

int ReadToEnd(int fd, Bytes &data) {
    std::size_t filled = 0;
    for (;;) {
        if (data.size() - filled < ReadChunk) {
            data.resize(filled + ReadChunk);
        }
        const ssize_t count = ::read(fd, data.data() + filled, data.size() - filled);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const int error = count < 0 ? errno : 0;
            data.resize(filled);
            return error;
        }
        filled += static_cast<std::size_t>(count);
    }
}

int WriteAll(int fd, std::span<const std::uint8_t> content) {
    while (!content.empty()) {
        const ssize_t count = ::write(fd, content.data(), content.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        content = content.subspan(static_cast<std::size_t>(count));
    }
    return 0;
}

// Writes, syncs and closes; the first error wins.
int FillAndClose(FileDescriptor &descriptor, std::span<const std::uint8_t> content) {
    int error = WriteAll(descriptor.get(), content);
    if (error == 0 && ::fsync(descriptor.get()) != 0) {
        error = errno;
    }
    const int closeError = descriptor.close();
    return error != 0 ? error : closeError;
}

WriteOutcome CreateAndFill(const std::string &name, std::span<const std::uint8_t> content) {
    FileDescriptor descriptor(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, NewFileMode));
    if (!descriptor.valid()) {
        return {name, errno};
    }
    const int error = FillAndClose(descriptor, content);
    if (error != 0) {
        ::unlink(name.c_str());
    }
    return {name, error};
}

WriteOutcome WriteUnderFreeName(const std::string &name, std::span<const std::uint8_t> content) {
    std::int32_t counter = 0;
    std::string candidate = name;
    for (;;) {
        WriteOutcome outcome = CreateAndFill(candidate, content);
        if (outcome.errorNumber != EEXIST) {
            return outcome;
        }
        if (!Increment(counter)) {
            return outcome;
        }
        candidate = NumberedName(name, counter);
    }
}

}  // namespace

bool FileExists(const std::string &path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

Bytes ReadWholeFile(const std::string &path, int &errorNumber) {
    FileDescriptor descriptor(-1);
    int error = OpenRegularForReading(path, descriptor);
    Bytes data;
    if (error == 0) {
        error = ReadToEnd(descriptor.get(), data);
    }
    if (error != 0) {
        errorNumber = error;
    }
    return data;
}

WriteOutcome WriteFileNumbered(const std::string &name, std::span<const std::uint8_t> content,
                               std::int32_t numbering) {
    if (numbering == NeverOverwrite) {
        return WriteUnderFreeName(name, content);
    }
    if (FileExists(name) && ::unlink(name.c_str()) != 0) {
        return {name, errno};
    }
    return CreateAndFill(name, content);
}

std::string NumberedName(const std::string &name, std::int32_t counter) {
    const auto separator = LastSeparator(name);
    const auto componentStart = separator == std::string::npos ? 0 : separator + 1;
    auto dot = name.rfind('.');
    if (dot == std::string::npos || dot < componentStart) {
        dot = name.size();
    }
    return name.substr(0, dot) + EncloseInPair(std::to_string(counter), "(") + name.substr(dot);
}

std::string LongFileName(const std::string &path) {
    if (FileExists(path)) {
        return path;
    }
    const auto separator = LastSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

bool IsWin95Family() {
    return false;
}

std::string EncloseInPair(const std::string &text, const std::string &opener) {
    std::string closer = opener;
    if (opener == "(") {
        closer = ")";
    } else if (opener == "[") {
        closer = "]";
    } else if (opener == "{") {
        closer = "}";
    } else if (opener == "<") {
        closer = ">";
    }
    return opener + text + closer;
}

}  // namespace nachtwache
