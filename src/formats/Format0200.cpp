/*
 * Fits the format 0200 Encryptor and Decryptor to chunked transfers and gives StrongFormat its
 * keys. SealingStep and OpeningStep return lambdas that handle one chunk at a time, writing into
 * the spare buffer and swapping it in as the chunk's bytes. Both lambdas hold a reference to the
 * cipher object, which must outlive them. StrongFormat::deriveKey opens with the head it was built
 * with, or seals under a fresh head when it has none.
 */
#include "formats/Format0200.h"

#include <algorithm>
#include <utility>

namespace nachtwache {

namespace {

using format0200::HeadLength;
using format0200::PieceLength;
using format0200::RecordLength;

// Whole records to a chunk, about as much as the 0100 run moves at a time.
constexpr std::size_t RecordsPerChunk = 16;

}  // namespace

// Input is 16 whole pieces. Output room is the head, which goes out with the first chunk, plus
// SealedLength with last set, since a last chunk of whole pieces still ends in an empty final
// record.
ChunkShape SealingShape() {
    return {RecordsPerChunk * PieceLength,
            HeadLength + format0200::SealedLength(RecordsPerChunk * PieceLength, true)};
}

// The head goes out with the first records: the sink takes nothing before the key exists.
ChunkStep SealingStep(format0200::Encryptor &encryptor) {
    // headDue lives in the lambda, so each step writes the head once, in front of the first
    // chunk's records.
    return [&encryptor, headDue = true](std::vector<std::uint8_t> &bytes, std::size_t &size,
                                        std::vector<std::uint8_t> &spare, bool last) mutable {
        const std::size_t headSize = headDue ? HeadLength : 0;
        spare.resize(headSize + format0200::SealedLength(size, last));
        if (headDue) {
            std::ranges::copy(encryptor.head().bytes(), spare.begin());
            headDue = false;
        }
        const format0200::SealProgress sealed = encryptor.sealRecords(
            std::span(bytes).first(size), last, std::span(spare).subspan(headSize));
        // Every byte of the chunk must be sealed: a chunk that is not last must hold whole pieces,
        // and a part piece left over fails the step.
        if (!sealed.ok || sealed.consumed != size) {
            return false;
        }
        // The swap hands the sealed bytes back as the chunk, and the old bytes become the next
        // call's spare.
        std::swap(bytes, spare);
        size = headSize + sealed.produced;
        return true;
    };
}

// Chunks of whole records: only the last may end in the middle of one.
ChunkShape OpeningShape() {
    // Input and output are both 16 records long, because each record's plain text is shorter than
    // the record.
    return {RecordsPerChunk * RecordLength, RecordsPerChunk * RecordLength};
}

ChunkStep OpeningStep(format0200::Decryptor &decryptor) {
    return [&decryptor](std::vector<std::uint8_t> &bytes, std::size_t &size,
                        std::vector<std::uint8_t> &spare, bool last) {
        // Opened plain text never exceeds its input, since each record loses RecordOverhead, so
        // size bytes are enough. At least one byte is allocated even for an empty chunk.
        spare.resize(std::max<std::size_t>(size, 1));
        const format0200::RecordProgress opened =
            decryptor.openRecords(std::span(bytes).first(size), last, spare);
        // Every byte must belong to a record, and the source must end with the final one.
        const bool whole =
            opened.consumed == size && (last ? opened.check == format0200::RecordCheck::Final
                                             : opened.check == format0200::RecordCheck::More);
        // On failure size drops to 0, so none of this chunk's plain text reaches the sink;
        // openRecords has already wiped what it wrote.
        if (format0200::IsRefusal(opened.check) || !whole) {
            size = 0;
            return false;
        }
        std::swap(bytes, spare);
        size = opened.produced;
        return true;
    };
}

namespace {

class SealingCipher final : public ChunkCipher {
public:
    explicit SealingCipher(format0200::Encryptor encryptor) : encryptor_(std::move(encryptor)) {}
    // The step refers to encryptor_, so this cipher must outlive it.
    ChunkStep step() override { return SealingStep(encryptor_); }

private:
    format0200::Encryptor encryptor_;
};

class OpeningCipher final : public ChunkCipher {
public:
    explicit OpeningCipher(format0200::Decryptor decryptor) : decryptor_(std::move(decryptor)) {}
    ChunkStep step() override { return OpeningStep(decryptor_); }

private:
    format0200::Decryptor decryptor_;
};

DerivedKey SealingKey(const SecretBytes &passwordBytes) {
    format0200::Encrypting encrypting = format0200::StartEncrypting(passwordBytes);
    // StartEncrypting fails alike on bounds, libsodium start, Argon2id or allocation, and all of
    // these are reported as NoMemory.
    if (!encrypting.encryptor) {
        return {KeyCheck::NoMemory, nullptr};
    }
    return {KeyCheck::Ok, std::make_unique<SealingCipher>(std::move(*encrypting.encryptor))};
}

// The decryptor's guarded pages count as the derivation's memory too.
DerivedKey OpeningKey(const format0200::Head &head, const SecretBytes &passwordBytes) {
    format0200::KeyDerivation derived = format0200::DeriveKey(head, passwordBytes);
    switch (derived.check) {
        case format0200::KeyCheck::Ok:
            break;
        case format0200::KeyCheck::WrongPassword:
            return {KeyCheck::WrongPassword, nullptr};
        case format0200::KeyCheck::DerivationFailed:
            // DerivationFailed also covers a head out of bounds, and it is reported as NoMemory.
            return {KeyCheck::NoMemory, nullptr};
    }
    std::optional<format0200::Decryptor> decryptor =
        format0200::StartDecrypting(*derived.key, head);
    if (!decryptor) {
        return {KeyCheck::NoMemory, nullptr};
    }
    return {KeyCheck::Ok, std::make_unique<OpeningCipher>(std::move(*decryptor))};
}

}  // namespace

DerivedKey StrongFormat::deriveKey(const SecretBytes &passwordBytes) const {
    return head_ ? OpeningKey(*head_, passwordBytes) : SealingKey(passwordBytes);
}

std::uint32_t StrongFormat::keyMemoryMiB() const {
    const format0200::Parameters parameters =
        head_ ? head_->parameters() : format0200::WrittenParameters;
    // Whole MiB, rounded down: 8192 KiB gives 8 and 10000 KiB gives 9.
    return parameters.memoryKiB / 1024;
}

}  // namespace nachtwache
