// How well reading and writing overlap the cipher: the streamed transfer of a file on
// tmpfs beside the same steps over the same chunks in memory, in turns within one process,
// so that both see the same moment of a shared machine. Prints, for RC4 and for the
// strong container's sealing, each round's transfer time over its in-memory time.
// Usage: bench_transfer [FILE_MIB [ROUNDS [FOLDER [CIPHER]]]]
//        (defaults: 1024, 7, /dev/shm, every cipher; CIPHER is one of the names printed)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "formats/Format0200.h"
#include "formats/StrongContainer.h"
#include "io/InputFile.h"
#include "io/OutputFile.h"
#include "run/Transfer.h"

namespace nachtwache {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

SecretBytes Secret(std::string_view text) {
    SecretBytes secret(text.size());
    std::copy(text.begin(), text.end(), secret.bytes().begin());
    return secret;
}

// A cipher as the run keys it, made anew for each measurement.
struct Cipher {
    std::string name;
    ChunkShape shape;
    std::function<ChunkStep()> step;  // keeps its key alive until the next call
};

std::vector<Cipher> Ciphers() {
    // Held by pointer: keys can be moved, not assigned.
    auto rc4 = std::make_shared<std::unique_ptr<std::optional<crypto::CipherKey>>>();
    auto sealer = std::make_shared<std::unique_ptr<format0200::Encrypting>>();
    return {
        {"RC4", StreamShape(),
         [rc4] {
             *rc4 = std::make_unique<std::optional<crypto::CipherKey>>(
                 PrepareCipherKey(Algorithm::Sha1, crypto::CALG_RC4, u"pw"));
             return StreamStep((*rc4)->value());
         }},
        // A machine whose RC4 runs twice as fast as here (850 MB/s): RC4 over half of each
        // chunk, so that reading and writing have half the time to hide in.
        {"RC4 at twice its pace", StreamShape(),
         [rc4] {
             *rc4 = std::make_unique<std::optional<crypto::CipherKey>>(
                 PrepareCipherKey(Algorithm::Sha1, crypto::CALG_RC4, u"pw"));
             return ChunkStep([&key = (*rc4)->value()](std::vector<std::uint8_t> &bytes,
                                                       std::size_t &size,
                                                       std::vector<std::uint8_t> &, bool) {
                 key.transform(std::span(bytes).first(size / 2));
                 return true;
             });
         }},
        {"sealing", SealingShape(),
         [sealer] {
             // Cheap parameters: the key is not what is measured.
             *sealer = std::make_unique<format0200::Encrypting>(
                 format0200::StartEncrypting(Secret("Kennwort"), {1, 8192}));
             return SealingStep(*(*sealer)->encryptor);
         }},
    };
}

// The steps alone over a chunk that stays in memory, as often as the file has chunks.
double InMemory(const Cipher &cipher, std::uint64_t bytes) {
    const ChunkStep step = cipher.step();
    std::vector<std::uint8_t> chunk(std::max(cipher.shape.readSize, cipher.shape.writeCapacity),
                                    0x5A);
    std::vector<std::uint8_t> spare;
    const auto start = Clock::now();
    for (std::uint64_t done = 0; done < bytes; done += cipher.shape.readSize) {
        const bool last = done + cipher.shape.readSize >= bytes;
        std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(cipher.shape.readSize, bytes - done));
        chunk.resize(std::max(cipher.shape.readSize, cipher.shape.writeCapacity));
        if (!step(chunk, size, spare, last)) {
            std::fprintf(stderr, "the step refused\n");
            std::exit(1);
        }
    }
    return SecondsSince(start);
}

// The same steps streamed from the file into a new unnamed file beside it.
double Streamed(const Cipher &cipher, const std::string &path, std::uint64_t bytes) {
    int error = 0;
    InputFile input = InputFile::Open(path, error);
    OutputFile output = OutputFile::CreateFor(path + ".out", error);
    if (!input.isOpen() || !output.isOpen()) {
        std::fprintf(stderr, "cannot open the files: %d\n", error);
        std::exit(1);
    }
    TransferProgress progress;
    progress.bytesTotal = bytes;
    const ChunkStep step = cipher.step();
    const auto start = Clock::now();
    const TransferResult result = TransformChunks(
        input, output, progress, TransferThreads::CallerAndHelper, cipher.shape, step);
    const double seconds = SecondsSince(start);
    if (result.outcome != TransferOutcome::Completed) {
        std::fprintf(stderr, "the transfer failed: %d\n", result.errorNumber);
        std::exit(1);
    }
    return seconds;  // the unnamed output goes with its descriptor
}

double Median(std::vector<double> values) {
    std::ranges::sort(values);
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace
}  // namespace nachtwache

int main(int argc, char **argv) {
    using namespace nachtwache;
    const std::uint64_t mebibytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1024;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const std::string folder = argc > 3 ? argv[3] : "/dev/shm";
    const std::string only = argc > 4 ? argv[4] : "";
    const std::string path = folder + "/nachtwache-bench-transfer.bin";
    const std::uint64_t bytes = mebibytes << 20;
    {
        std::ofstream file(path, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (std::size_t index = 0; index < block.size(); ++index) {
            block[index] = static_cast<char>(index * 2654435761U >> 24);
        }
        for (std::uint64_t done = 0; done < bytes; done += block.size()) {
            file.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    std::printf("%llu MiB in %s, %d rounds; per round the transfer over the steps in memory\n",
                static_cast<unsigned long long>(mebibytes), folder.c_str(), rounds);
    std::printf(
        "| cipher | in memory, best s | streamed, best s | ratio of bests | per round: "
        "lowest / median / highest |\n|---|---|---|---|---|\n");
    for (const Cipher &cipher : Ciphers()) {
        if (!only.empty() && cipher.name != only) {
            continue;
        }
        std::vector<double> memory, streamed, ratios;
        for (int round = 0; round < rounds; ++round) {
            memory.push_back(InMemory(cipher, bytes));
            streamed.push_back(Streamed(cipher, path, bytes));
            ratios.push_back(streamed.back() / memory.back());
        }
        const double bestMemory = *std::ranges::min_element(memory);
        const double bestStreamed = *std::ranges::min_element(streamed);
        std::printf("| %s | %.3f | %.3f | %.2f | %.2f / %.2f / %.2f |\n", cipher.name.c_str(),
                    bestMemory, bestStreamed, bestStreamed / bestMemory,
                    *std::ranges::min_element(ratios), Median(ratios),
                    *std::ranges::max_element(ratios));
    }
    std::remove(path.c_str());
    return 0;
}
