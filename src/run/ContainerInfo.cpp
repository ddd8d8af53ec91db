#include "run/ContainerInfo.h"

#include <cerrno>
#include <vector>

#include "io/InputFile.h"
#include "run/SourceCheck.h"

namespace nachtwache {

namespace {

constexpr std::size_t StreamLookAhead = 65536;

// Reads until `buffer` is full or the source ends; the bytes read, or an error number.
struct StartRead {
    std::size_t count = 0;
    int errorNumber = 0;
};

StartRead ReadStart(InputFile &input, std::span<std::uint8_t> buffer) {
    StartRead read;
    while (read.count < buffer.size()) {
        const ReadResult more = input.read(buffer.subspan(read.count));
        if (more.errorNumber != 0) {
            return {read.count, more.errorNumber};
        }
        if (more.count == 0) {
            break;
        }
        read.count += more.count;
    }
    return read;
}

Outcome<ContainerInfo> DescribeOpened(InputFile input, const std::string &name, int errorNumber) {
    if (!input.isOpen()) {
        // A folder or a FIFO put in the file's place since it was looked at.
        const Reason reason = errorNumber == EISDIR   ? Reason::IsFolder
                              : errorNumber == EINVAL ? Reason::NotRegularFile
                                                      : Reason::CannotRead;
        return Refusal{reason, name, errorNumber};
    }
    // A pipe is read a little further, so that a short stream tells its whole length.
    std::vector<std::uint8_t> start(input.sized() ? DescribedStartLength : StreamLookAhead);
    const StartRead read = ReadStart(input, start);
    if (read.errorNumber != 0) {
        return Refusal{Reason::CannotRead, name, read.errorNumber};
    }
    const std::optional<std::uint64_t> total = input.sized() ? std::optional(input.size())
                                               : read.count < start.size()
                                                   ? std::optional<std::uint64_t>(read.count)
                                                   : std::nullopt;
    return DescribeContainer(std::span(start).first(read.count), total);
}

}  // namespace

Outcome<ContainerInfo> DescribeFile(const std::string &path) {
    if (auto refusal = WhyNoSource(path)) {
        return *refusal;
    }
    int errorNumber = 0;
    InputFile input = InputFile::Open(path, errorNumber);
    return DescribeOpened(std::move(input), path, errorNumber);
}

Outcome<ContainerInfo> DescribeDescriptor(int fd, const std::string &name) {
    int errorNumber = 0;
    InputFile input = InputFile::OpenDescriptor(fd, errorNumber);
    return DescribeOpened(std::move(input), name, errorNumber);
}

}  // namespace nachtwache
