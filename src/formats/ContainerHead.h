#pragma once

// The one place that tells the formats apart: a file's first bytes read as the head of a
// container of either format, or as no container's; and the format of a new container.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "crypt/Format0200.h"
#include "formats/ContainerFormat.h"

namespace nachtwache {

enum class HeadVerdict {
    Valid,
    NotContainer,       // no container's magic: a plain file, or too short
    UnknownContainer,   // the magic, but a version or method this version does not read
    Damaged,            // a strong container too short to be one
    WeakParameters,     // a strong container's key derivation below the bounds allowed
    HostileParameters,  // or beyond them
};

struct ContainerHead {
    HeadVerdict verdict = HeadVerdict::NotContainer;
    std::shared_ptr<const ContainerFormat> format;  // when valid
    std::size_t length = 0;                         // of the start, the head's bytes
};

// Enough of a file's start to read the head of either format.
inline constexpr std::size_t HeadReadLength = format0200::ShortestLength;

// start: the file's first bytes, HeadReadLength unless the file is shorter; totalLength:
// the file's whole length where known.
[[nodiscard]] ContainerHead ReadContainerHead(std::span<const std::uint8_t> start,
                                              std::optional<std::uint64_t> totalLength);

}  // namespace nachtwache
