#include "run/Transfer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "run/Interruption.h"

namespace nachtwache {

namespace {

// Enough chunks in flight that the cipher rarely waits for reading or writing.
constexpr std::size_t ChunksInFlight = 4;

// Two threads for two kinds of work: the caller runs the cipher, one helper does all
// reading and writing, so that neither competes with a third for the processors.
class Pipeline {
public:
    Pipeline(ByteSource &source, ByteSink &sink, TransferProgress &progress)
        : source_(source), sink_(sink), progress_(progress), buffers_(ChunksInFlight) {
        for (std::size_t index = 0; index < ChunksInFlight; ++index) {
            buffers_[index].resize(TransferChunkSize);
            free_.push_back({index, 0});
        }
    }

    // Empty when no helper thread could be started (a limit on processes, say).
    std::optional<TransferResult> run(crypto::CipherKey &key) {
        std::thread io;
        try {
            io = std::thread([this] { readAndWrite(); });
        } catch (const std::system_error &) {
            return std::nullopt;
        }
        transformAll(key);
        io.join();
        return result();
    }

private:
    struct Chunk {
        std::size_t buffer = 0;
        std::size_t size = 0;
    };

    std::span<std::uint8_t> bytesOf(const Chunk &chunk) {
        return std::span(buffers_[chunk.buffer]).first(chunk.size);
    }

    bool stopping() const { return stop_.load() || cancelled(); }
    bool cancelled() const {
        return progress_.cancelRequested.load() || PendingInterruption() != 0;
    }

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

    void transformAll(crypto::CipherKey &key) {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !toTransform_.empty() || readingDone_; });
            if (toTransform_.empty()) {
                transformingDone_ = true;
                lock.unlock();
                changed_.notify_all();
                return;
            }
            const Chunk chunk = Take(toTransform_);
            lock.unlock();
            if (!stopping()) {
                key.transform(bytesOf(chunk));
            }
            handOver(toWrite_, chunk);
        }
    }

    // Writing comes first, so that finished chunks leave memory as soon as they can.
    void readAndWrite() {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] {
                return !toWrite_.empty() || (!readingDone_ && !free_.empty()) || transformingDone_;
            });
            if (!toWrite_.empty()) {
                const Chunk chunk = Take(toWrite_);
                lock.unlock();
                writeChunk(chunk);
                handOver(free_, chunk);
            } else if (!readingDone_) {
                Chunk chunk = Take(free_);
                lock.unlock();
                readChunk(chunk);
            } else {
                return;
            }
        }
    }

    void readChunk(Chunk chunk) {
        const ReadResult read = stopping() ? ReadResult{} : source_.read(buffers_[chunk.buffer]);
        if (read.errorNumber != 0) {
            readError_ = read.errorNumber;
            stop_ = true;
        }
        chunk.size = read.errorNumber == 0 ? read.count : 0;
        {
            std::lock_guard lock(mutex_);
            if (chunk.size == 0) {
                readingDone_ = true;
                free_.push_back(chunk);
            } else {
                toTransform_.push_back(chunk);
            }
        }
        changed_.notify_all();
    }

    void writeChunk(const Chunk &chunk) {
        if (stopping()) {
            return;
        }
        const int error = sink_.write(bytesOf(chunk));
        if (error != 0) {
            writeError_ = error;
            stop_ = true;
        } else {
            progress_.bytesDone += chunk.size;
        }
    }

    TransferResult result() const {
        if (readError_ != 0) {
            return {TransferOutcome::ReadFailed, readError_};
        }
        if (writeError_ != 0) {
            return {TransferOutcome::WriteFailed, writeError_};
        }
        if (cancelled()) {
            return {TransferOutcome::Cancelled, 0};
        }
        return {};
    }

    ByteSource &source_;
    ByteSink &sink_;
    TransferProgress &progress_;
    std::vector<std::vector<std::uint8_t>> buffers_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> free_;  // guarded by mutex_, like the two below and the flags
    std::deque<Chunk> toTransform_;
    std::deque<Chunk> toWrite_;
    bool readingDone_ = false;
    bool transformingDone_ = false;

    std::atomic<bool> stop_{false};
    int readError_ = 0;   // written by the helper only, read after it joined
    int writeError_ = 0;  // likewise
};

bool Cancelled(const TransferProgress &progress) {
    return progress.cancelRequested.load() || PendingInterruption() != 0;
}

TransferResult TransformOnCallingThread(ByteSource &source, ByteSink &sink, crypto::CipherKey &key,
                                        TransferProgress &progress) {
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(
        std::max<std::uint64_t>(progress.bytesTotal, 1) + 1, TransferChunkSize)));
    for (;;) {
        if (Cancelled(progress)) {
            return {TransferOutcome::Cancelled, 0};
        }
        const ReadResult read = source.read(buffer);
        if (read.errorNumber != 0) {
            return {TransferOutcome::ReadFailed, read.errorNumber};
        }
        if (read.count == 0) {
            return {};
        }
        const auto chunk = std::span(buffer).first(read.count);
        key.transform(chunk);
        if (const int error = sink.write(chunk); error != 0) {
            return {TransferOutcome::WriteFailed, error};
        }
        progress.bytesDone += read.count;
    }
}

}  // namespace

TransferResult TransformStream(ByteSource &source, ByteSink &sink, crypto::CipherKey &key,
                               TransferProgress &progress, TransferThreads threads) {
    if (threads == TransferThreads::Caller) {
        return TransformOnCallingThread(source, sink, key, progress);
    }
    Pipeline pipeline(source, sink, progress);
    if (auto result = pipeline.run(key)) {
        return *result;
    }
    return TransformOnCallingThread(source, sink, key, progress);
}

}  // namespace nachtwache
