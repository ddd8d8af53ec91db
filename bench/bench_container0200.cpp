// The strong container's engine in memory: the key at the written parameters, and the
// records of 1 GiB sealed and opened in the run's 1 MiB chunks.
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

void OpenOneGiB(benchmark::State &state, Texts texts) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
    const Head head = encrypting.encryptor->head();
    const std::vector<std::uint8_t> plain(Total, 0x5A);
    std::vector<std::uint8_t> container(ContainerLength(Total), 0);
    container.resize(SealAll(*encrypting.encryptor, Texts::ThroughMemory, plain, container));
    const KeyDerivation derivation = DeriveKey(head, Secret("Kennwort"));
    // Chunks of whole records, as a run reading 16 records at a time gets them.
    const std::size_t chunk = Chunk / PieceLength * RecordLength;
    std::vector<std::uint8_t> opened(texts == Texts::InCache ? chunk : Total + chunk);
    for (auto _ : state) {
        std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, head);
        RecordProgress progress;
        std::size_t written = 0;
        for (std::size_t offset = 0; offset < container.size(); offset += progress.consumed) {
            const std::size_t length = std::min(chunk, container.size() - offset);
            progress = decryptor->openRecords(
                {container.data() + offset, length}, offset + length == container.size(),
                std::span(opened).subspan(texts == Texts::InCache ? 0 : written, chunk));
            written += progress.produced;
            benchmark::ClobberMemory();
            if (IsRefusal(progress.check)) {
                break;
            }
        }
        if (progress.check != RecordCheck::Final) {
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

}  // namespace
}  // namespace nachtwache::format0200
