#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "io/ByteStreams.h"
#include "io/FileDescriptor.h"

namespace nachtwache {

// A regular file opened for reading from start to end, or an open descriptor such as
// standard input read from where it stands to its end.
class InputFile : public ByteSource {
public:
    // On failure the result is not open and errorNumber holds the reason; anything but a
    // regular file is refused (EISDIR for a folder, EINVAL for the rest) without blocking.
    [[nodiscard]] static InputFile Open(const std::string &path, int &errorNumber);
    // Reads a copy of fd, which stays open. A pipe or a terminal has no size; a folder is
    // refused with EISDIR.
    [[nodiscard]] static InputFile OpenDescriptor(int fd, int &errorNumber);

    bool isOpen() const { return file_.valid(); }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // The permission bits when it was opened.
    std::uint32_t permissions() const { return permissions_; }
    // How much has been read so far.
    std::uint64_t position() const { return position_; }
    // How much is left to read, as far as the size at opening tells; 0 without a size.
    std::uint64_t remaining() const { return position_ < size_ ? size_ - position_ : 0; }
    // False when a file gave more or less than its size at opening, or when it is no longer
    // the file it was (see unchangedSinceOpened); a source without a size ends where it ends.
    // Asked after the last read, it tells whether what was read is the file as a whole.
    [[nodiscard]] bool readAsOpened() const {
        return (!sized_ || position_ == size_) && unchangedSinceOpened();
    }
    // False when a regular file's device, inode, size, modification or change time (to the
    // nanosecond) differ now from when it was opened: someone wrote to it, even in place with
    // the same size, or touched it. A pipe or a terminal has nothing to compare and counts
    // as unchanged. A write within the file system's clock tick of the opening can show no
    // difference; nothing short of reading twice could see it.
    [[nodiscard]] bool unchangedSinceOpened() const;
    // The file's status when it was opened: its device and inode name it.
    const struct stat &identity() const { return identity_; }
    // Whether the size at opening tells how much there is: false for a pipe or a terminal.
    bool sized() const { return sized_; }
    [[nodiscard]] ReadResult read(std::span<std::uint8_t> buffer) override;
    // Fills buffer with what read would give next, but leaves the position where it is.
    [[nodiscard]] ReadResult peek(std::span<std::uint8_t> buffer) const;

private:
    InputFile(FileDescriptor file, std::uint64_t size, std::uint32_t permissions, bool sized = true)
        : file_(std::move(file)), size_(size), permissions_(permissions), sized_(sized) {}
    static InputFile Failed() { return {FileDescriptor(), 0, 0}; }

    FileDescriptor file_;
    std::uint64_t size_ = 0;
    std::uint32_t permissions_ = 0;
    bool sized_ = true;
    std::uint64_t start_ = 0;  // where in the file the source began
    std::uint64_t position_ = 0;
    struct stat identity_ {};  // of a regular file when it was opened
};

}  // namespace nachtwache
