#pragma once

// The one place that tells the formats apart: a file's first bytes read as the head of a
// container of either format, or as no container's; and the format of a new container.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "crypt/Algorithm.h"
#include "formats/ContainerFormat.h"
#include "formats/StrongContainer.h"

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

// What a file says about itself as a container without a password: its format, its
// method, and how long its plain text is. Read from the first bytes and the length alone.
enum class DescribedFormat { None, Original0100, Strong0200 };

// Why a file is no container this version can describe; the first that holds decides.
enum class NoContainer {
    None,              // it is one
    TooShort,          // under the 24 bytes every container starts with
    NoMagic,           // does not start with "NACHTWACHE_by_QX"
    UnknownKind,       // the magic, but a version or method this version does not read
    Damaged,           // format 0200, but no plain text gives its length
    ParametersRefused  // format 0200, with a key derivation outside the reader's bounds
};

struct ContainerInfo {
    DescribedFormat format = DescribedFormat::None;
    NoContainer reason = NoContainer::TooShort;
    Algorithm algorithm{};                     // 0100: the hash
    format0200::Parameters parameters{};       // 0200, also when refused for them
    std::optional<std::uint64_t> plainLength;  // empty when the whole length is unknown

    [[nodiscard]] bool isContainer() const { return reason == NoContainer::None; }
};

// The longest start that DescribeContainer looks at.
inline constexpr std::size_t DescribedStartLength = format0200::ShortestLength;

// `start` holds the first min(DescribedStartLength, total) bytes; `totalLength` is the
// whole length where it is known, else `start` is the beginning of a longer stream.
[[nodiscard]] ContainerInfo DescribeContainer(std::span<const std::uint8_t> start,
                                              std::optional<std::uint64_t> totalLength);

}  // namespace nachtwache
