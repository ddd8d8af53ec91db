#pragma once

// Streams a source through the keyed cipher into a sink in chunks, with bounded memory.
// Reading, transforming and writing overlap on their own threads, so that the cipher, the
// slowest of the three, sets the pace. The bytes that come out are those of the
// whole-text engine, whatever the length.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "formats/ChunkStream.h"
#include "io/ByteStreams.h"
#include "run/TransferProgress.h"

namespace nachtwache {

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

// One step from source to sink, or two: a container opened, then sealed anew.
enum class TransferSteps { One, Two };

// Makes the sink ready for the first chunk: 0, or why it cannot take any.
using SinkPreparation = std::function<int()>;

// Work for the helper while the caller is busy elsewhere before finish: called again as long
// as it returns true, never once finish has begun.
using IdleWork = std::function<bool()>;

class ChunkPipeline;

// A transfer begun before its step is known: on the helper way the helper makes the sink
// ready and reads ahead as far as the chunks in flight allow, so that whatever the caller
// does meanwhile (deriving a key, say) overlaps them. Nothing is written before finish.
class ChunkTransfer {
public:
    // An empty preparation has nothing to do; one that fails ends the transfer as
    // WriteFailed before anything is read. The idle work runs on the helper way only, after
    // the read-ahead.
    ChunkTransfer(ByteSource &source, ByteSink &sink, const ChunkShape &shape,
                  TransferThreads threads, SinkPreparation prepareSink = {},
                  IdleWork whileWaiting = {}, TransferSteps steps = TransferSteps::One);
    // A transfer never finished stops its helper and has written nothing.
    ~ChunkTransfer();
    ChunkTransfer(const ChunkTransfer &) = delete;
    ChunkTransfer &operator=(const ChunkTransfer &) = delete;

    // Streams the rest through step, which runs on the calling thread; once only.
    // progress.bytesDone counts the source's bytes.
    [[nodiscard]] TransferResult finish(TransferProgress &progress, const ChunkStep &step);
    // Streams the rest through first, then step: a transfer begun with TransferSteps::Two
    // runs first on a thread of its own, in the order the chunks were read, so that the two
    // overlap. Each chunk's size after first must suit step (whole records for the strong
    // container's sealing).
    [[nodiscard]] TransferResult finish(TransferProgress &progress, const ChunkStep &first,
                                        const ChunkStep &step);

private:
    ByteSource &source_;
    ByteSink &sink_;
    const ChunkShape shape_;
    SinkPreparation prepareSink_;
    IdleWork whileWaiting_;
    std::unique_ptr<ChunkPipeline> pipeline_;  // empty on the caller's way
};

// Streams source through step into sink; progress.bytesDone counts the source's bytes as
// chunks are written. Stops early when progress.cancelRequested is set or an interruption
// is pending. Does not set progress.finished.
[[nodiscard]] TransferResult TransformChunks(ByteSource &source, ByteSink &sink,
                                             TransferProgress &progress, TransferThreads threads,
                                             const ChunkShape &shape, const ChunkStep &step);

}  // namespace nachtwache
