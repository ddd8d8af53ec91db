// The cipher engine's own throughput: the ceiling for the streamed run.
#include <benchmark/benchmark.h>

#include "crypt/CryptMod.h"
#include "run/Module1.h"

namespace nachtwache {
namespace {

void WholeText(benchmark::State &state) {
    const Bytes plain(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncryptText(AlgorithmSha1, crypto::CALG_RC4, plain, u"pw"));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeText)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void KeyedStream(benchmark::State &state) {
    Bytes chunk(static_cast<std::size_t>(state.range(0)), 0x5A);
    auto key = PrepareCipherKey(AlgorithmSha1, crypto::CALG_RC4, u"pw");
    for (auto _ : state) {
        key->transform(chunk);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KeyedStream)->Arg(1 << 20);

void KeyDerivation(benchmark::State &state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(PrepareCipherKey(static_cast<std::int16_t>(state.range(0)),
                                                  crypto::CALG_RC4, u"Kennwort"));
    }
}
BENCHMARK(KeyDerivation)->DenseRange(1, 3);

}  // namespace
}  // namespace nachtwache
