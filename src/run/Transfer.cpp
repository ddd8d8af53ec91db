#include "run/Transfer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "run/Interruption.h"

namespace nachtwache {

namespace {

// Enough chunks in flight that the cipher rarely waits for reading or writing. Two ciphers
// on two threads wait for each other too: converting 1 GiB took 0.88 of its time with
// eight instead of four (five alternating pairs), where one cipher gained nothing.
constexpr std::size_t ChunksInFlight(bool twoSteps) {
    return twoSteps ? 8 : 4;
}

bool Cancelled(const TransferProgress &progress) {
    return progress.cancelRequested.load() || PendingInterruption() != 0;
}

// A source may give less than asked at any time; a chunk is full unless the source ended.
ReadResult Fill(ByteSource &source, std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ReadResult read = source.read(buffer.subspan(filled));
        filled += read.count;
        if (read.errorNumber != 0 || read.count == 0) {
            return {filled, read.errorNumber};
        }
    }
    return {filled, 0};
}

}  // namespace

// Two threads for two kinds of work: the caller runs the cipher, one helper does all
// reading and writing, so that neither competes with a third for the processors. A
// transfer of two steps (a container opened and sealed anew) runs the first on a third
// thread, so that the two ciphers share the processors.
class ChunkPipeline {
public:
    ChunkPipeline(ByteSource &source, ByteSink &sink, const ChunkShape &shape,
                  const SinkPreparation &prepareSink, bool twoSteps)
        : source_(source),
          sink_(sink),
          shape_(shape),
          twoSteps_(twoSteps),
          prepareSink_(prepareSink),
          buffers_(ChunksInFlight(twoSteps)),
          spares_(ChunksInFlight(twoSteps)) {
        for (std::size_t index = 0; index < buffers_.size(); ++index) {
            buffers_[index].resize(std::max(shape.readSize, shape.writeCapacity));
            free_.push_back({index, 0, 0, false});
        }
    }

    ~ChunkPipeline() {
        if (!io_.joinable()) {
            return;
        }
        // finish joins the first step's thread before it returns; no other way starts it.
        {
            std::lock_guard lock(mutex_);
            abandoned_ = true;
            stop_ = true;
        }
        changed_.notify_all();
        io_.join();
    }

    // False when no helper thread could be started (a limit on processes, say).
    bool start() {
        try {
            io_ = std::thread([this] { readAndWrite(); });
        } catch (const std::system_error &) {
            return false;
        }
        return true;
    }

    TransferResult finish(TransferProgress &progress, const ChunkStep &step) {
        progress_ = &progress;
        transformAll(step);
        io_.join();
        return result();
    }

    // Two steps: first on a thread of its own, then step on the caller's.
    TransferResult finish(TransferProgress &progress, const ChunkStep &first,
                          const ChunkStep &step) {
        std::thread firstThread;
        try {
            firstThread = std::thread([this, &first] { firstStepAll(first); });
        } catch (const std::system_error &) {
            // No thread to be had: the caller runs both, one after the other.
            std::lock_guard lock(mutex_);
            firstInline_ = true;
            // What was read ahead waits for the first step too, now on the caller's way.
            toTransform_.insert(toTransform_.end(), toFirst_.begin(), toFirst_.end());
            toFirst_.clear();
        }
        const ChunkStep both = [&](std::vector<std::uint8_t> &bytes, std::size_t &size,
                                   std::vector<std::uint8_t> &spare, bool last) {
            return first(bytes, size, spare, last) && step(bytes, size, spare, last);
        };
        const TransferResult transferred = finish(progress, firstInline_ ? both : step);
        if (firstThread.joinable()) {
            firstThread.join();
        }
        return transferred;
    }

private:
    struct Chunk {
        std::size_t buffer = 0;
        std::size_t size = 0;
        std::size_t read = 0;  // the source's bytes it came from
        bool last = false;
    };

    // Before finish there is no progress to ask yet, only the signals.
    bool cancelled() const {
        const TransferProgress *progress = progress_.load();
        return progress != nullptr ? Cancelled(*progress) : PendingInterruption() != 0;
    }

    bool stopping() const { return stop_.load() || cancelled(); }

    static Chunk Take(std::deque<Chunk> &queue) {
        const Chunk chunk = queue.front();
        queue.pop_front();
        return chunk;
    }

    void handOver(std::deque<Chunk> &queue, Chunk chunk) {
        {
            std::lock_guard lock(mutex_);
            queue.push_back(chunk);
        }
        changed_.notify_all();
    }

    // The chunks that go through the first step of two, in the order they were read.
    std::deque<Chunk> &firstQueue() { return twoSteps_ && !firstInline_ ? toFirst_ : toTransform_; }

    bool firstStepsDone() const { return twoSteps_ && !firstInline_ ? firstDone_ : readingDone_; }

    void firstStepAll(const ChunkStep &step) {
        stepAll(
            step, toFirst_, toTransform_, [this] { return readingDone_; }, firstDone_);
    }

    void transformAll(const ChunkStep &step) {
        stepAll(
            step, toTransform_, toWrite_, [this] { return firstStepsDone(); }, transformingDone_);
    }

    // Runs step on each chunk from `from`, in order, and hands it on to `to`; once nothing
    // more can come (inputDone, under the lock), sets done.
    template <typename InputDone>
    void stepAll(const ChunkStep &step, std::deque<Chunk> &from, std::deque<Chunk> &to,
                 InputDone inputDone, bool &done) {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !from.empty() || inputDone(); });
            if (from.empty()) {
                done = true;
                lock.unlock();
                changed_.notify_all();
                return;
            }
            Chunk chunk = Take(from);
            lock.unlock();
            if (!stopping() &&
                !step(buffers_[chunk.buffer], chunk.size, spares_[chunk.buffer], chunk.last)) {
                damaged_ = true;
                stop_ = true;
            }
            handOver(to, chunk);
        }
    }

    // The sink is made ready before anything is read: a sink that cannot take the content
    // saves the reading.
    void prepareSink() {
        const int error = prepareSink_ ? prepareSink_() : 0;
        if (error == 0) {
            return;
        }
        writeError_ = error;
        stop_ = true;
        {
            std::lock_guard lock(mutex_);
            readingDone_ = true;
        }
        changed_.notify_all();
    }

    // Reading comes first when the cipher has nothing else to do; otherwise writing, so
    // that finished chunks leave memory as soon as they can.
    void readAndWrite() {
        prepareSink();
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                return !toWrite_.empty() || (!readingDone_ && !free_.empty()) ||
                       transformingDone_ || abandoned_;
            });
            if (abandoned_) {
                return;
            }
            const bool canRead = !readingDone_ && !free_.empty();
            if (canRead && (toWrite_.empty() || (toTransform_.empty() && toFirst_.empty()))) {
                Chunk chunk = Take(free_);
                lock.unlock();
                readChunk(chunk);
            } else if (!toWrite_.empty()) {
                const Chunk chunk = Take(toWrite_);
                lock.unlock();
                writeChunk(chunk);
                handOver(free_, chunk);
            } else {
                return;
            }
        }
    }

    // A source gives less than asked only at its end; that chunk is the last, even empty.
    void readChunk(Chunk chunk) {
        auto space = std::span(buffers_[chunk.buffer]).first(shape_.readSize);
        const ReadResult read = stopping() ? ReadResult{} : Fill(source_, space);
        if (read.errorNumber != 0) {
            readError_ = read.errorNumber;
            stop_ = true;
        }
        chunk.size = read.errorNumber == 0 ? read.count : 0;
        chunk.read = chunk.size;
        chunk.last = chunk.size < shape_.readSize;
        {
            std::lock_guard lock(mutex_);
            readingDone_ = chunk.last;
            if (stopping()) {
                readingDone_ = true;
                free_.push_back(chunk);
            } else {
                firstQueue().push_back(chunk);
            }
        }
        changed_.notify_all();
    }

    // Chunks are written only after a step made them, so within finish.
    void writeChunk(const Chunk &chunk) {
        if (stopping()) {
            return;
        }
        const int error = sink_.write(std::span(buffers_[chunk.buffer]).first(chunk.size));
        if (error != 0) {
            writeError_ = error;
            stop_ = true;
        } else {
            progress_.load()->bytesDone += chunk.read;
        }
    }

    TransferResult result() const {
        if (readError_ != 0) {
            return {TransferOutcome::ReadFailed, readError_};
        }
        if (writeError_ != 0) {
            return {TransferOutcome::WriteFailed, writeError_};
        }
        if (damaged_.load()) {
            return {TransferOutcome::Damaged, 0};
        }
        if (cancelled()) {
            return {TransferOutcome::Cancelled, 0};
        }
        return {};
    }

    ByteSource &source_;
    ByteSink &sink_;
    const ChunkShape shape_;
    const bool twoSteps_;
    const SinkPreparation &prepareSink_;
    std::atomic<TransferProgress *> progress_{nullptr};  // set by finish
    std::vector<std::vector<std::uint8_t>> buffers_;
    std::vector<std::vector<std::uint8_t>> spares_;  // where a step may write, then swap
    std::thread io_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> free_;     // guarded by mutex_, like the two below and the flags
    std::deque<Chunk> toFirst_;  // of two steps: read, waiting for the first
    std::deque<Chunk> toTransform_;
    std::deque<Chunk> toWrite_;
    bool firstInline_ = false;  // no thread for the first step: the caller runs both
    bool firstDone_ = false;
    bool readingDone_ = false;
    bool transformingDone_ = false;
    bool abandoned_ = false;  // the transfer goes unfinished: the helper ends at once

    std::atomic<bool> stop_{false};
    std::atomic<bool> damaged_{false};
    int readError_ = 0;   // written by the helper only, read after it joined
    int writeError_ = 0;  // likewise
};

namespace {

TransferResult TransformOnCallingThread(ByteSource &source, ByteSink &sink,
                                        TransferProgress &progress, const ChunkShape &shape,
                                        const ChunkStep &step) {
    // A small file needs no more room than its own size.
    const std::size_t readSize = static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>(progress.bytesTotal, 1) + 1, shape.readSize));
    std::vector<std::uint8_t> buffer(std::max(shape.readSize, shape.writeCapacity));
    std::vector<std::uint8_t> spare;
    for (bool last = false; !last;) {
        if (Cancelled(progress)) {
            return {TransferOutcome::Cancelled, 0};
        }
        buffer.resize(std::max(shape.readSize, shape.writeCapacity));
        const ReadResult read =
            Fill(source, std::span(buffer).first(
                             progress.bytesTotal < shape.readSize ? readSize : shape.readSize));
        if (read.errorNumber != 0) {
            return {TransferOutcome::ReadFailed, read.errorNumber};
        }
        last = read.count < (progress.bytesTotal < shape.readSize ? readSize : shape.readSize);
        std::size_t size = read.count;
        if (!step(buffer, size, spare, last)) {
            return {TransferOutcome::Damaged, 0};
        }
        if (const int error = sink.write(std::span(buffer).first(size)); error != 0) {
            return {TransferOutcome::WriteFailed, error};
        }
        progress.bytesDone += read.count;
    }
    return {};
}

}  // namespace

ChunkTransfer::ChunkTransfer(ByteSource &source, ByteSink &sink, const ChunkShape &shape,
                             TransferThreads threads, SinkPreparation prepareSink,
                             TransferSteps steps)
    : source_(source), sink_(sink), shape_(shape), prepareSink_(std::move(prepareSink)) {
    if (threads == TransferThreads::CallerAndHelper) {
        pipeline_ = std::make_unique<ChunkPipeline>(source_, sink_, shape_, prepareSink_,
                                                    steps == TransferSteps::Two);
        if (!pipeline_->start()) {
            pipeline_.reset();
        }
    }
}

ChunkTransfer::~ChunkTransfer() = default;

TransferResult ChunkTransfer::finish(TransferProgress &progress, const ChunkStep &step) {
    if (pipeline_) {
        return pipeline_->finish(progress, step);
    }
    if (prepareSink_) {
        if (const int error = prepareSink_(); error != 0) {
            return {TransferOutcome::WriteFailed, error};
        }
    }
    return TransformOnCallingThread(source_, sink_, progress, shape_, step);
}

TransferResult ChunkTransfer::finish(TransferProgress &progress, const ChunkStep &first,
                                     const ChunkStep &step) {
    if (pipeline_) {
        return pipeline_->finish(progress, first, step);
    }
    return finish(progress, [&](std::vector<std::uint8_t> &bytes, std::size_t &size,
                                std::vector<std::uint8_t> &spare, bool last) {
        return first(bytes, size, spare, last) && step(bytes, size, spare, last);
    });
}

TransferResult TransformChunks(ByteSource &source, ByteSink &sink, TransferProgress &progress,
                               TransferThreads threads, const ChunkShape &shape,
                               const ChunkStep &step) {
    return ChunkTransfer(source, sink, shape, threads).finish(progress, step);
}

}  // namespace nachtwache
