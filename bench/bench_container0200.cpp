// The strong container's engine in memory: the key at the written parameters, and the
// records of 1 GiB sealed and opened in the run's 1 MiB chunks; and what testing a
// container must do at the least, one key and then its records opened (KeyAndOpen/MIB).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "formats/StrongContainer.h"

namespace nachtwache::format0200 {
namespace {

constexpr std::size_t Chunk = std::size_t{1} << 20;
constexpr std::size_t Total = std::size_t{1} << 30;

SecretBytes Secret(std::string_view text) {
    SecretBytes secret(text.size());
    std::copy(text.begin(), text.end(), secret.bytes().begin());
    return secret;
}

// Argon2id with 3 passes over 256 MiB.
void KeyAtWrittenParameters(benchmark::State &state) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"));
    const Head head = encrypting.encryptor->head();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveKey(head, Secret("Kennwort")));
    }
}
// Once as a run makes it: the first of a new process, whose 256 MiB are touched for the
// first time (registered first, so that it runs first); then again and again in one process.
BENCHMARK(KeyAtWrittenParameters)->Name("KeyOnce")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(KeyAtWrittenParameters)->Unit(benchmark::kMillisecond)->Iterations(5);

// Where the text comes from and goes to: one chunk that stays in the processor's cache, or
// a text of 1 GiB in memory to a second one, as a file streams through memory.
enum class Texts { InCache, ThroughMemory };

// Chunk after chunk of the text into the records' room; what was written.
std::size_t SealAll(Encryptor &encryptor, Texts texts, std::span<const std::uint8_t> plain,
                    std::span<std::uint8_t> records) {
    std::size_t written = 0;
    for (std::size_t done = 0; done < Total; done += Chunk) {
        const auto piece = texts == Texts::InCache ? plain : plain.subspan(done, Chunk);
        const auto room = texts == Texts::InCache ? records : records.subspan(written);
        written += encryptor.sealRecords(piece, done + Chunk == Total, room).produced;
        benchmark::ClobberMemory();
    }
    return written;
}

void SealOneGiB(benchmark::State &state, Texts texts) {
    const std::vector<std::uint8_t> plain(texts == Texts::InCache ? Chunk : Total, 0x5A);
    std::vector<std::uint8_t> records(
        texts == Texts::InCache ? SealedLength(Chunk, true) : ContainerLength(Total), 0);
    for (auto _ : state) {
        state.PauseTiming();
        Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
        state.ResumeTiming();
        benchmark::DoNotOptimize(SealAll(*encrypting.encryptor, texts, plain, records));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Total));
}
BENCHMARK_CAPTURE(SealOneGiB, InCache, Texts::InCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(SealOneGiB, ThroughMemory, Texts::ThroughMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A container of `plainLength` bytes in memory, sealed with these parameters.
struct Sealed {
    Head head;
    std::vector<std::uint8_t> container;
};
Sealed Seal(std::size_t plainLength, Parameters parameters) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"), parameters);
    const std::vector<std::uint8_t> plain(Chunk, 0x5A);
    std::vector<std::uint8_t> container(ContainerLength(plainLength), 0);
    std::copy(encrypting.encryptor->head().bytes().begin(),
              encrypting.encryptor->head().bytes().end(), container.begin());
    std::size_t written = HeadLength;
    for (std::size_t done = 0; done < plainLength; done += Chunk) {
        const std::size_t piece = std::min(Chunk, plainLength - done);
        written += encrypting.encryptor
                       ->sealRecords(std::span(plain).first(piece), done + piece == plainLength,
                                     std::span(container).subspan(written))
                       .produced;
    }
    container.resize(written);
    return {encrypting.encryptor->head(), std::move(container)};
}

// Chunks of whole records, as a run reading 16 records at a time gets them.
constexpr std::size_t OpenChunk = Chunk / PieceLength * RecordLength;

// Opens the records that follow the head, into one chunk that stays in the cache or into
// `opened` one after another; the last answer.
RecordCheck OpenAll(Decryptor &decryptor, std::span<const std::uint8_t> records, Texts texts,
                    std::span<std::uint8_t> opened) {
    RecordProgress progress;
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < records.size(); offset += progress.consumed) {
        const std::size_t length = std::min(OpenChunk, records.size() - offset);
        progress = decryptor.openRecords(
            records.subspan(offset, length), offset + length == records.size(),
            opened.subspan(texts == Texts::InCache ? 0 : written, OpenChunk));
        written += progress.produced;
        benchmark::ClobberMemory();
        if (IsRefusal(progress.check)) {
            break;
        }
    }
    return progress.check;
}

void OpenOneGiB(benchmark::State &state, Texts texts) {
    const Sealed sealed = Seal(Total, {1, 8192});
    const KeyDerivation derivation = DeriveKey(sealed.head, Secret("Kennwort"));
    const auto records = std::span(sealed.container).subspan(HeadLength);
    std::vector<std::uint8_t> opened(texts == Texts::InCache ? OpenChunk : Total + OpenChunk);
    for (auto _ : state) {
        std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, sealed.head);
        if (OpenAll(*decryptor, records, texts, opened) != RecordCheck::Final) {
            state.SkipWithError("the records did not open");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Total));
}
BENCHMARK_CAPTURE(OpenOneGiB, InCache, Texts::InCache)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(OpenOneGiB, ThroughMemory, Texts::ThroughMemory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A container of MIB mebibytes at the written parameters tested in memory: its key derived
// and checked, then every record opened into a chunk that stays in the cache, as a test
// writes nothing. Sealing it first derives a key of the same cost in this process, and
// libsodium maps fresh memory for each key, so the timed key touches its 256 MiB for the
// first time, as a run's key does.
void KeyAndOpen(benchmark::State &state) {
    const std::size_t plainLength = static_cast<std::size_t>(state.range(0)) << 20;
    const Sealed sealed = Seal(plainLength, WrittenParameters);
    const auto records = std::span(sealed.container).subspan(HeadLength);
    std::vector<std::uint8_t> opened(OpenChunk);
    for (auto _ : state) {
        const KeyDerivation derivation = DeriveKey(sealed.head, Secret("Kennwort"));
        if (derivation.check != KeyCheck::Ok) {
            state.SkipWithError("no key");
            break;
        }
        std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, sealed.head);
        if (OpenAll(*decryptor, records, Texts::InCache, opened) != RecordCheck::Final) {
            state.SkipWithError("the records did not open");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plainLength));
}
BENCHMARK(KeyAndOpen)->Arg(16)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace nachtwache::format0200
