#pragma once

// Streams a source through the keyed cipher into a sink in chunks, with bounded memory.
// Reading, transforming and writing overlap on their own threads, so that the cipher, the
// slowest of the three, sets the pace. The bytes that come out are those of the
// whole-text engine, whatever the length.

#include <cstdint>
#include <functional>
#include <vector>

#include "crypt/CryptoService.h"
#include "io/ByteStreams.h"
#include "run/TransferProgress.h"

namespace nachtwache {

inline constexpr std::size_t TransferChunkSize = std::size_t{1} << 20;

// Damaged: only for the strong container, whose records tell any change.
enum class TransferOutcome { Completed, Cancelled, ReadFailed, WriteFailed, Damaged };

struct TransferResult {
    TransferOutcome outcome = TransferOutcome::Completed;
    int errorNumber = 0;  // for ReadFailed and WriteFailed
};

enum class TransferThreads {
    Caller,           // everything on the calling thread: for small files
    CallerAndHelper,  // the caller runs the cipher, a helper reads and writes
};

// How a transform reads and writes: the bytes read at a time (a full chunk is never the
// last), and the most it makes of them.
struct ChunkShape {
    std::size_t readSize = 0;
    std::size_t writeCapacity = 0;
};

// Turns one chunk into what is written: in place in bytes, whose first `size` are the
// chunk, or into spare and then swapped in; `size` becomes what is to be written. `last`
// marks the source's end (the chunk may be empty then). False refuses the content.
using ChunkStep = std::function<bool(std::vector<std::uint8_t> &bytes, std::size_t &size,
                                     std::vector<std::uint8_t> &spare, bool last)>;

// Streams source through step into sink; progress.bytesDone counts the source's bytes.
[[nodiscard]] TransferResult TransformChunks(ByteSource &source, ByteSink &sink,
                                             TransferProgress &progress, TransferThreads threads,
                                             const ChunkShape &shape, const ChunkStep &step);

// Stops early when progress.cancelRequested is set or an interruption is pending; advances
// progress.bytesDone as chunks are written. Does not set progress.finished.
[[nodiscard]] TransferResult TransformStream(ByteSource &source, ByteSink &sink,
                                             crypto::CipherKey &key, TransferProgress &progress,
                                             TransferThreads threads);

}  // namespace nachtwache
