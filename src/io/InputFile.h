#pragma once

#include <cstdint>
#include <string>

#include "io/ByteStreams.h"
#include "io/FileDescriptor.h"

namespace nachtwache {

// A regular file opened for reading from start to end.
class InputFile : public ByteSource {
public:
    // On failure the result is not open and errorNumber holds the reason; anything but a
    // regular file is refused (EISDIR for a folder, EINVAL for the rest) without blocking.
    [[nodiscard]] static InputFile Open(const std::string &path, int &errorNumber);

    bool isOpen() const { return file_.valid(); }
    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // The permission bits when it was opened.
    std::uint32_t permissions() const { return permissions_; }
    // How much has been read so far.
    std::uint64_t position() const { return position_; }
    // How much is left to read, as far as the size at opening tells.
    std::uint64_t remaining() const { return position_ < size_ ? size_ - position_ : 0; }
    [[nodiscard]] ReadResult read(std::span<std::uint8_t> buffer) override;
    // Fills buffer with what read would give next, but leaves the position where it is.
    [[nodiscard]] ReadResult peek(std::span<std::uint8_t> buffer) const;

private:
    InputFile(FileDescriptor file, std::uint64_t size, std::uint32_t permissions)
        : file_(std::move(file)), size_(size), permissions_(permissions) {}

    FileDescriptor file_;
    std::uint64_t size_ = 0;
    std::uint32_t permissions_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace nachtwache
