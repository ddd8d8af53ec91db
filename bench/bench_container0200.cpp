// The strong container's engine in memory: the key at the written parameters, and the
// records of 1 GiB sealed and opened in the run's 1 MiB chunks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "crypt/Format0200.h"

namespace nachtwache::format0200 {
namespace {

constexpr std::size_t Chunk = std::size_t{1} << 20;
constexpr std::size_t Total = std::size_t{1} << 30;

SecretBytes Secret(std::string_view text) {
    SecretBytes secret(text.size());
    std::copy(text.begin(), text.end(), secret.bytes().begin());
    return secret;
}

// One derivation as a run makes it: the first of a new process, whose 256 MiB are touched
// for the first time. Registered first, so that it runs first.
void KeyOnce(benchmark::State &state) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"));
    const Head head = encrypting.encryptor->head();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveKey(head, Secret("Kennwort")));
    }
}
BENCHMARK(KeyOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

// Argon2id with 3 passes over 256 MiB, again and again in one process.
void KeyAtWrittenParameters(benchmark::State &state) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"));
    const Head head = encrypting.encryptor->head();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DeriveKey(head, Secret("Kennwort")));
    }
}
BENCHMARK(KeyAtWrittenParameters)->Unit(benchmark::kMillisecond)->Iterations(5);

void SealOneGiB(benchmark::State &state) {
    const std::vector<std::uint8_t> plain(Chunk, 0x5A);
    std::vector<std::uint8_t> records(SealedLength(Chunk, true));
    for (auto _ : state) {
        state.PauseTiming();
        Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
        state.ResumeTiming();
        for (std::size_t done = 0; done < Total; done += Chunk) {
            const SealProgress progress =
                encrypting.encryptor->sealRecords(plain, done + Chunk == Total, records);
            benchmark::DoNotOptimize(progress);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Total));
}
BENCHMARK(SealOneGiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void OpenOneGiB(benchmark::State &state) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
    const Head head = encrypting.encryptor->head();
    const std::vector<std::uint8_t> plain(Chunk, 0x5A);
    std::vector<std::uint8_t> container;
    container.reserve(ContainerLength(Total) - HeadLength);
    std::vector<std::uint8_t> records(SealedLength(Chunk, true));
    for (std::size_t done = 0; done < Total; done += Chunk) {
        const SealProgress progress =
            encrypting.encryptor->sealRecords(plain, done + Chunk == Total, records);
        container.insert(container.end(), records.begin(), records.begin() + progress.produced);
    }
    const KeyDerivation derivation = DeriveKey(head, Secret("Kennwort"));
    // Chunks of whole records, as a run reading 16 records at a time gets them.
    const std::size_t chunk = Chunk / PieceLength * RecordLength;
    std::vector<std::uint8_t> out(chunk);
    for (auto _ : state) {
        std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, head);
        RecordProgress progress;
        for (std::size_t offset = 0; offset < container.size(); offset += progress.consumed) {
            const std::size_t length = std::min(chunk, container.size() - offset);
            progress = decryptor->openRecords({container.data() + offset, length},
                                              offset + length == container.size(), out);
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
BENCHMARK(OpenOneGiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// As above, but from a text of 1 GiB in memory to a second one, as a file streams through
// memory; the chunks above stay in the processor's cache.
void SealOneGiBThroughMemory(benchmark::State &state) {
    const std::vector<std::uint8_t> plain(Total, 0x5A);
    std::vector<std::uint8_t> container(ContainerLength(Total) - HeadLength, 0);
    for (auto _ : state) {
        state.PauseTiming();
        Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
        state.ResumeTiming();
        std::size_t written = 0;
        for (std::size_t done = 0; done < Total; done += Chunk) {
            written += encrypting.encryptor
                           ->sealRecords({plain.data() + done, Chunk}, done + Chunk == Total,
                                         std::span(container).subspan(written))
                           .produced;
        }
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Total));
}
BENCHMARK(SealOneGiBThroughMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void OpenOneGiBThroughMemory(benchmark::State &state) {
    Encrypting encrypting = StartEncrypting(Secret("Kennwort"), {1, 8192});
    const Head head = encrypting.encryptor->head();
    const std::vector<std::uint8_t> plain(Total, 0x5A);
    std::vector<std::uint8_t> container(ContainerLength(Total) - HeadLength, 0);
    std::size_t sealed = 0;
    for (std::size_t done = 0; done < Total; done += Chunk) {
        sealed += encrypting.encryptor
                      ->sealRecords({plain.data() + done, Chunk}, done + Chunk == Total,
                                    std::span(container).subspan(sealed))
                      .produced;
    }
    const KeyDerivation derivation = DeriveKey(head, Secret("Kennwort"));
    const std::size_t chunk = Chunk / PieceLength * RecordLength;
    std::vector<std::uint8_t> opened(Total + chunk, 0);
    for (auto _ : state) {
        std::optional<Decryptor> decryptor = StartDecrypting(*derivation.key, head);
        RecordProgress progress;
        std::size_t written = 0;
        for (std::size_t offset = 0; offset < sealed; offset += progress.consumed) {
            const std::size_t length = std::min(chunk, sealed - offset);
            progress = decryptor->openRecords({container.data() + offset, length},
                                              offset + length == sealed,
                                              std::span(opened).subspan(written, chunk));
            written += progress.produced;
            if (IsRefusal(progress.check)) {
                break;
            }
        }
        benchmark::ClobberMemory();
        if (progress.check != RecordCheck::Final) {
            state.SkipWithError("the records did not open");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Total));
}
BENCHMARK(OpenOneGiBThroughMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace nachtwache::format0200
