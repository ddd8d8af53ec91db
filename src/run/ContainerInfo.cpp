#include "run/ContainerInfo.h"

#include <cerrno>
#include <vector>

#include "formats/Format0100.h"
#include "io/InputFile.h"
#include "run/SourceCheck.h"

namespace nachtwache {

namespace {

constexpr std::size_t StreamLookAhead = 65536;

ContainerInfo NotOne(NoContainer reason) {
    ContainerInfo info;
    info.reason = reason;
    return info;
}

ContainerInfo DescribeOriginal(std::span<const std::uint8_t> start,
                               std::optional<std::uint64_t> totalLength) {
    const HeaderReading reading = ReadContainerHeader(start);
    switch (reading.check) {
        case HeaderCheck::Valid:
            break;
        case HeaderCheck::TooShort:
            return NotOne(NoContainer::TooShort);
        case HeaderCheck::WrongMagic:
            return NotOne(NoContainer::NoMagic);
        case HeaderCheck::WrongVersion:
        case HeaderCheck::UnknownAlgorithm:
            return NotOne(NoContainer::UnknownKind);
    }
    ContainerInfo info;
    info.format = DescribedFormat::Original0100;
    info.reason = NoContainer::None;
    info.algorithm = reading.algorithm;
    // The cipher stream is exactly as long as the plain file.
    if (totalLength) {
        info.plainLength = *totalLength - ContainerHeaderLength;
    }
    return info;
}

ContainerInfo DescribeStrong(std::span<const std::uint8_t> start,
                             std::optional<std::uint64_t> totalLength) {
    ContainerInfo info;
    info.format = DescribedFormat::Strong0200;
    const format0200::HeadReading reading = format0200::ReadHead(start, totalLength);
    info.parameters = reading.parameters;
    switch (reading.check) {
        case format0200::HeadCheck::Valid:
            info.parameters = reading.head->parameters();
            break;
        case format0200::HeadCheck::Incompatible:
            return NotOne(NoContainer::UnknownKind);
        case format0200::HeadCheck::NeedsMore:
        case format0200::HeadCheck::Damaged:
            info.reason = NoContainer::Damaged;
            return info;
        case format0200::HeadCheck::ParametersOutOfBounds:
            info.reason = NoContainer::ParametersRefused;
            return info;
    }
    if (totalLength) {
        info.plainLength = format0200::PlainLength(*totalLength);
        if (!info.plainLength) {
            info.reason = NoContainer::Damaged;
            return info;
        }
    }
    info.reason = NoContainer::None;
    return info;
}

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

ContainerInfo DescribeContainer(std::span<const std::uint8_t> start,
                                std::optional<std::uint64_t> totalLength) {
    if (start.size() < ContainerHeaderLength) {
        return NotOne(NoContainer::TooShort);
    }
    return StartsAsStrongContainer(start) ? DescribeStrong(start, totalLength)
                                          : DescribeOriginal(start, totalLength);
}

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
