#include "formats/ContainerHead.h"

#include "formats/Format0100.h"
#include "formats/Format0200.h"

namespace nachtwache {

namespace {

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
    return {HeadVerdict::UnknownContainer, nullptr, 0};
}

std::shared_ptr<const ContainerFormat> NewContainerFormat(Algorithm algorithm) {
    if (IsHash(algorithm)) {
        return std::make_shared<OriginalFormat>(algorithm);
    }
    return std::make_shared<StrongFormat>(std::nullopt);
}

}  // namespace nachtwache
