// The strong container's reader: the head checks, then the records, opened in chunks and
// one by one, with a key derived once. Argon2id would swallow the fuzzer's time, so every
// valid head is paired with the key of the fixed fuzz container (the test vectors' salt,
// stream header, passes 1 and 8 MiB): inputs with its head reach the records' plain text,
// others exercise the refusals.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/StrongContainer.h"

namespace {

using namespace nachtwache;
using namespace nachtwache::format0200;

void FixedRandom(std::span<std::uint8_t> out) {
    const std::uint8_t first = out.size() == 16 ? 0x10 : 0x40;
    for (std::size_t index = 0; index < out.size(); ++index) {
        out[index] = static_cast<std::uint8_t>(first + index);
    }
}

const StreamKey &FuzzKey() {
    static const std::optional<StreamKey> key = [] {
        constexpr std::string_view password = "пароль🔑";
        SecretBytes secret(password.size());
        std::copy(password.begin(), password.end(), secret.bytes().begin());
        SetRandomSourceForTests(FixedRandom);
        Encrypting encrypting = StartEncrypting(secret, {1, 8192});
        SetRandomSourceForTests(nullptr);
        if (!encrypting.encryptor) {
            std::abort();
        }
        return std::move(DeriveKey(encrypting.encryptor->head(), secret).key);
    }();
    if (!key) {
        std::abort();
    }
    return *key;
}

struct Reading {
    RecordCheck check;
    std::vector<std::uint8_t> plain;
};

// As a run does: chunks of `chunk` bytes, a partial record carried to the next chunk.
Reading InChunks(Decryptor decryptor, std::span<const std::uint8_t> records, std::size_t chunk) {
    Reading reading{RecordCheck::More, {}};
    std::vector<std::uint8_t> pending;
    std::size_t read = 0;
    while (true) {
        const std::size_t more = std::min(chunk, records.size() - read);
        pending.insert(pending.end(), records.begin() + read, records.begin() + read + more);
        read += more;
        const bool ended = read == records.size() && more < chunk;
        std::vector<std::uint8_t> plain(pending.size());
        const RecordProgress progress = decryptor.openRecords(pending, ended, plain);
        if (progress.consumed > pending.size() || progress.produced > progress.consumed) {
            std::abort();
        }
        reading.check = progress.check;
        if (IsRefusal(progress.check)) {
            return reading;
        }
        reading.plain.insert(reading.plain.end(), plain.begin(), plain.begin() + progress.produced);
        pending.erase(pending.begin(), pending.begin() + progress.consumed);
        if (ended) {
            return reading;
        }
    }
}

Reading ByRecord(Decryptor decryptor, std::span<const std::uint8_t> records) {
    Reading reading{RecordCheck::More, {}};
    std::vector<std::uint8_t> plain(RecordLength);
    for (std::size_t offset = 0; offset < records.size();) {
        const auto record =
            records.subspan(offset, std::min(RecordLength, records.size() - offset));
        const RecordProgress progress = decryptor.openRecord(record, plain);
        if (IsRefusal(progress.check)) {
            reading.check = progress.check;
            return reading;
        }
        reading.plain.insert(reading.plain.end(), plain.begin(), plain.begin() + progress.produced);
        offset += progress.consumed;
    }
    reading.check = decryptor.finish();
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const HeadReading reading = ReadHead(input, size);
    // A pipe's reader sees the same head from its first 121 bytes.
    const auto start = input.first(std::min(size, ShortestLength));
    const HeadReading streamed = ReadHead(
        start, start.size() < ShortestLength ? std::optional<std::uint64_t>(size) : std::nullopt);
    if (streamed.check != reading.check ||
        reading.head.has_value() != (reading.check == HeadCheck::Valid)) {
        std::abort();
    }
    if (reading.check != HeadCheck::Valid) {
        return 0;
    }
    if (!WithinBounds(reading.parameters)) {
        std::abort();  // the reader let unbounded parameters through
    }
    std::optional<Decryptor> first = StartDecrypting(FuzzKey(), *reading.head);
    std::optional<Decryptor> second = StartDecrypting(FuzzKey(), *reading.head);
    if (!first || !second) {
        std::abort();
    }
    const auto records = input.subspan(HeadLength);
    // From one record down to a few KiB, so that chunk ends fall everywhere in a record.
    const std::size_t chunk = 4096 + (size > HeadLength ? data[size - 1] * 241 : 0);
    const Reading chunked = InChunks(std::move(*first), records, chunk);
    const Reading single = ByRecord(std::move(*second), records);
    // Both ways of feeding must agree, and an accepted container has the one length its
    // plain text gives.
    if (chunked.check != single.check ||
        (chunked.check == RecordCheck::Final && chunked.plain != single.plain)) {
        std::abort();
    }
    if (chunked.check == RecordCheck::Final &&
        ContainerLength(chunked.plain.size()) != static_cast<std::uint64_t>(size)) {
        std::abort();
    }
    if (chunked.check == RecordCheck::More) {
        std::abort();  // every input ends in Final or a refusal
    }
    return 0;
}
