#pragma once

// The strong container's records as a transfer's chunks (see ChunkStream.h), each of whole
// records: sealing the plain file, or opening a container's records after its head. An
// opened record's plain text reaches the sink only after it opened; a file gets its name
// only after the final one opened.

#include <optional>
#include "formats/StrongContainer.h"

#include "formats/ChunkStream.h"
#include "formats/ContainerFormat.h"

namespace nachtwache {

// Sealing reads the plain file and writes the container: the head, then the records.
// The transfer's progress counts the plain bytes read.
[[nodiscard]] ChunkShape SealingShape();
[[nodiscard]] ChunkStep SealingStep(format0200::Encryptor &encryptor);

// Opening reads a container's records after its head and writes the plain text; the
// transfer's progress counts the container's bytes read. Damaged when a record is refused,
// the final one is missing, or anything follows it. On the helper-thread way, opened
// records reach the sink while later ones are still being read.
[[nodiscard]] ChunkShape OpeningShape();
[[nodiscard]] ChunkStep OpeningStep(format0200::Decryptor &decryptor);

// A format 0200 container's format: read, with its head, or to be made (without).
class StrongFormat final : public ContainerFormat {
public:
    explicit StrongFormat(std::optional<format0200::Head> head) : head_(std::move(head)) {}
    FormatTraits traits() const override { return Format0200Traits; }
    Algorithm algorithm() const override { return Algorithm::Argon2id; }
    std::string header() const override { return {}; }
    std::uint64_t containerLength(std::uint64_t plainLength) const override {
        return format0200::ContainerLength(plainLength);
    }
    std::optional<std::uint64_t> plainLength(std::uint64_t payloadLength) const override {
        return format0200::PlainLength(format0200::HeadLength + payloadLength);
    }
    ChunkShape openingShape() const override { return OpeningShape(); }
    ChunkShape sealingShape() const override { return SealingShape(); }
    DerivedKey deriveKey(const SecretBytes &passwordBytes) const override;
    std::uint32_t keyMemoryMiB() const override;

private:
    std::optional<format0200::Head> head_;
};

}  // namespace nachtwache
