#pragma once

// What a file says about itself as a container without a password: its format, its
// method, and how long its plain text is. Read from the first bytes and the length alone.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "crypt/Algorithm.h"
#include "crypt/Format0200.h"
#include "run/Refusal.h"

namespace nachtwache {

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

// A named file, refused with the file run's reasons when it is none (missing, a folder, ...).
[[nodiscard]] Outcome<ContainerInfo> DescribeFile(const std::string &path);
// What an open descriptor (standard input) gives from where it stands. A pipe is read no
// further than its first 64 KiB: its length is known when it ends within them. `name` is
// for the refusal.
[[nodiscard]] Outcome<ContainerInfo> DescribeDescriptor(int fd, const std::string &name);

}  // namespace nachtwache
