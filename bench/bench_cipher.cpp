// The cipher engine's own throughput: the ceiling for the streamed run.
#include <benchmark/benchmark.h>

#include "crypt/CryptMod.h"
#include "run/Module1.h"

namespace nachtwache {
namespace {

void WholeText(benchmark::State &state) {
    const Bytes plain(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptText(Algorithm::Sha1, crypto::CALG_RC4, plain, u"pw"));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeText)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void KeyedStream(benchmark::State &state) {
    Bytes chunk(static_cast<std::size_t>(state.range(0)), 0x5A);
    auto key = PrepareCipherKey(Algorithm::Sha1, crypto::CALG_RC4, u"pw");
    for (auto _ : state) {
        key->transform(chunk);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KeyedStream)->Arg(1 << 20);

// The run's memory traffic: a file-sized text, already in memory, in 1 MiB calls in place.
// The 1 MiB text above stays in the processor's cache; a file streams through memory.
void KeyedStreamOverText(benchmark::State &state) {
    Bytes text(static_cast<std::size_t>(state.range(0)), 0x5A);
    auto key = PrepareCipherKey(Algorithm::Sha1, crypto::CALG_RC4, u"pw");
    constexpr std::size_t call = std::size_t{1} << 20;
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += call) {
            key->transform(std::span(text).subspan(at, std::min(call, text.size() - at)));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KeyedStreamOverText)->Arg(1 << 30)->Iterations(1)->Unit(benchmark::kMillisecond);

void KeyDerivation(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrepareCipherKey(static_cast<Algorithm>(state.range(0)),
                                                  crypto::CALG_RC4, u"Kennwort"));
    }
}
BENCHMARK(KeyDerivation)->DenseRange(1, 3);

}  // namespace
}  // namespace nachtwache
