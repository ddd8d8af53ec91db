/*
 * Reads a container's first bytes to tell which format it is in. A start that looks like a strong
 * 0200 head goes to format0200::ReadHead; any other start is read as the original header.
 * ReadContainerHead returns a verdict, the ContainerFormat for opening, and the head's length,
 * where the payload begins. DescribeContainer returns a ContainerInfo for reporting instead.
 * NewContainerFormat picks the format for a new container from its algorithm.
 */
#include "formats/ContainerHead.h"

#include "formats/Format0100.h"
#include "formats/Format0200.h"

namespace nachtwache {

namespace {

// A ContainerInfo with only the reason set; format, algorithm and lengths keep their defaults.
ContainerInfo NotOne(NoContainer reason) {
    ContainerInfo info;
    info.reason = reason;
    return info;
}

// A start that is too short or has no magic is no container at all. A known magic with an unknown
// version or algorithm is a kind this code cannot read.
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
        // The original cipher stream has no tag or padding, so the plain length is the total
        // length less the header.
        info.plainLength = *totalLength - ContainerHeaderLength;
    }
    return info;
}

// Parameters are copied before the switch so that Damaged and ParametersOutOfBounds results still
// carry what the head held. Incompatible goes through NotOne and carries none of it. A head that
// NeedsMore bytes is reported as damaged.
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
        // A valid head can still sit in a container whose total length fits no 0200 container;
        // that container counts as damaged.
        info.plainLength = format0200::PlainLength(*totalLength);
        if (!info.plainLength) {
            info.reason = NoContainer::Damaged;
            return info;
        }
    }
    info.reason = NoContainer::None;
    return info;
}

ContainerHead StrongHead(std::span<const std::uint8_t> start,
                         std::optional<std::uint64_t> totalLength) {
    const format0200::HeadReading reading = format0200::ReadHead(start, totalLength);
    switch (reading.check) {
        case format0200::HeadCheck::Valid:
            break;
        case format0200::HeadCheck::Incompatible:
            return {HeadVerdict::UnknownContainer, nullptr, 0};
        case format0200::HeadCheck::NeedsMore:
        case format0200::HeadCheck::Damaged:
            return {HeadVerdict::Damaged, nullptr, 0};
        case format0200::HeadCheck::ParametersOutOfBounds:
            // Parameters out of bounds are split by BelowBounds: those below the bounds are weak,
            // and any others are hostile.
            return {format0200::BelowBounds(reading.parameters) ? HeadVerdict::WeakParameters
                                                                : HeadVerdict::HostileParameters,
                    nullptr, 0};
    }
    return {HeadVerdict::Valid, std::make_shared<StrongFormat>(reading.head),
            format0200::HeadLength};
}

}  // namespace

ContainerHead ReadContainerHead(std::span<const std::uint8_t> start,
                                std::optional<std::uint64_t> totalLength) {
    // The strong head is tried first; the original header is read only when the start does not
    // look like a strong one.
    if (StartsAsStrongContainer(start)) {
        return StrongHead(start, totalLength);
    }
    const HeaderReading reading = ReadContainerHeader(start);
    switch (reading.check) {
        case HeaderCheck::Valid:
            return {HeadVerdict::Valid, std::make_shared<OriginalFormat>(reading.algorithm),
                    ContainerHeaderLength};
        case HeaderCheck::TooShort:
        case HeaderCheck::WrongMagic:
            return {HeadVerdict::NotContainer, nullptr, 0};
        case HeaderCheck::WrongVersion:
        case HeaderCheck::UnknownAlgorithm:
            break;
    }
    // Reached for a wrong version or an unknown algorithm.
    return {HeadVerdict::UnknownContainer, nullptr, 0};
}

ContainerInfo DescribeContainer(std::span<const std::uint8_t> start,
                                std::optional<std::uint64_t> totalLength) {
    // Anything shorter than the original header is too short for either format. This check comes
    // before the strong test, unlike in ReadContainerHead.
    if (start.size() < ContainerHeaderLength) {
        return NotOne(NoContainer::TooShort);
    }
    return StartsAsStrongContainer(start) ? DescribeStrong(start, totalLength)
                                          : DescribeOriginal(start, totalLength);
}

std::shared_ptr<const ContainerFormat> NewContainerFormat(Algorithm algorithm) {
    // Hash algorithms key the original format; every other algorithm gets a StrongFormat with no
    // head read.
    if (IsHash(algorithm)) {
        return std::make_shared<OriginalFormat>(algorithm);
    }
    return std::make_shared<StrongFormat>(std::nullopt);
}

}  // namespace nachtwache
