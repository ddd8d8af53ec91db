/*
 * RunOutput takes one of three ways to write, chosen when it is built. It can hold an OutputFile
 * that gets its name only in finish, a descriptor stream, or neither, which takes the bytes and
 * keeps none. Each method forwards to whichever one is present. With neither, it does nothing and
 * returns 0 or false. finish comes after the last write, and naming_ decides how the file gets its
 * name.
 */
#include "run/RunOutput.h"

#include "routines/FileRoutines.h"
#include "run/Interruption.h"

namespace nachtwache {

RunOutput RunOutput::NewFile(const std::string &name, OutputNaming naming, int &errorNumber) {
    RunOutput output;
    output.name_ = name;
    output.naming_ = naming;
    output.file_.emplace(OutputFile::CreateFor(name, errorNumber));
    return output;
}

RunOutput RunOutput::Replacing(const std::string &name, const struct stat &replaced, mode_t mode,
                               int &errorNumber) {
    // Opened the same way as any new file. The replaced file's stat and the mode are kept for
    // finish.
    RunOutput output = NewFile(name, OutputNaming::Replacing, errorNumber);
    output.replaced_ = replaced;
    output.mode_ = mode;
    return output;
}

RunOutput RunOutput::Nothing() {
    return {};
}

RunOutput RunOutput::Stream(int fd) {
    RunOutput output;
    output.stream_.emplace(fd);
    return output;
}

void RunOutput::limitPermissionsTo(std::uint32_t permissions) {
    if (file_) {
        file_->limitPermissionsTo(permissions);
    }
}

int RunOutput::reserve(std::uint64_t bytes) {
    return file_ ? file_->reserve(bytes) : 0;
}

bool RunOutput::allocateAheadStep(std::uint64_t total) {
    return file_ && file_->allocateAheadStep(total);
}

int RunOutput::write(std::span<const std::uint8_t> bytes) {
    if (file_) {
        return file_->write(bytes);
    }
    // With neither a file nor a stream, the bytes are dropped and 0 is returned; Nothing relies on
    // this.
    return stream_ ? stream_->write(bytes) : 0;
}

WriteOutcome RunOutput::finish() {
    if (!file_) {
        return {};
    }
    if (naming_ == OutputNaming::Replacing) {
        // The callback is asked before the old file is replaced. Once a signal is pending it
        // answers false, and nothing is replaced.
        return file_->publishReplacing(replaced_, mode_, [] { return PendingInterruption() == 0; });
    }
    if (naming_ == OutputNaming::ExactName) {
        // The callback never offers another name, so a taken exact name is not published under any
        // other.
        return file_->publish([](std::int32_t) { return std::optional<std::string>(); });
    }
    return PublishNumbered(*file_, name_, Numbering::NeverOverwrite);
}

}  // namespace nachtwache
