#pragma once

// Where a run writes: a new file that appears only when it is complete, or a descriptor
// that is already open, such as standard output, which takes the bytes as they come and
// cannot take them back.

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

#include "io/DescriptorSink.h"
#include "io/OutputFile.h"

namespace nachtwache {

enum class OutputNaming {
    NumberedWhenTaken,  // the first free name of name, name(1), name(2), ...
    ExactName,          // name itself or nothing
    Replacing,          // in place of the file that was read under name, or nothing
};

class RunOutput : public ByteSink {
public:
    // On failure the result is not open and errorNumber holds the reason.
    static RunOutput NewFile(const std::string &name, OutputNaming naming, int &errorNumber);
    // In place of the file `replaced` under name, with exactly mode (OutputFile::publishReplacing).
    static RunOutput Replacing(const std::string &name, const struct stat &replaced, mode_t mode,
                               int &errorNumber);
    static RunOutput Stream(int fd);
    // Takes every byte and keeps none: a container read to its end to test it.
    static RunOutput Nothing();

    bool isOpen() const { return !file_ || file_->isOpen(); }
    bool isStream() const { return stream_.has_value(); }
    bool keepsNothing() const { return !file_ && !stream_; }
    // See OutputFile::limitPermissionsTo; a stream keeps its own.
    void limitPermissionsTo(std::uint32_t permissions);
    [[nodiscard]] int reserve(std::uint64_t bytes);
    // See OutputFile::allocateAheadStep; a stream has nothing to allocate.
    [[nodiscard]] bool allocateAheadStep(std::uint64_t total);
    [[nodiscard]] int write(std::span<const std::uint8_t> bytes) override;
    // Names the new file and reports the name; a stream has nothing left to do. A
    // replacing file replaces nothing once a signal is noted.
    [[nodiscard]] WriteOutcome finish();

private:
    RunOutput() = default;

    std::string name_;
    OutputNaming naming_ = OutputNaming::NumberedWhenTaken;
    std::optional<OutputFile> file_;
    std::optional<DescriptorSink> stream_;
    struct stat replaced_ {};
    mode_t mode_ = 0;
};

}  // namespace nachtwache
