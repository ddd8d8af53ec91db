#include "run/Transfer.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace nachtwache {

namespace {

// Enough chunks in flight that reader, cipher and writer rarely wait for each other.
constexpr std::size_t ChunksInFlight = 4;

struct Chunk {
    std::size_t buffer = 0;
    std::size_t size = 0;
};

// A queue between two threads; pop waits for an item or for the close.
class Channel {
public:
    void push(Chunk chunk) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(chunk);
        }
        changed_.notify_one();
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    std::optional<Chunk> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !items_.empty() || closed_; });
        if (items_.empty()) {
            return std::nullopt;
        }
        const Chunk chunk = items_.front();
        items_.pop_front();
        return chunk;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Chunk> items_;
    bool closed_ = false;
};

class Pipeline {
public:
    Pipeline(ByteSource &source, ByteSink &sink, TransferProgress &progress)
        : source_(source), sink_(sink), progress_(progress), buffers_(ChunksInFlight) {
        for (std::size_t index = 0; index < ChunksInFlight; ++index) {
            buffers_[index].resize(TransferChunkSize);
            free_.push({index, 0});
        }
    }

    TransferResult run(crypto::CipherKey &key) {
        std::thread reader([this] { readAll(); });
        std::thread writer([this] { writeAll(); });
        transformAll(key);
        reader.join();
        writer.join();
        return result();
    }

private:
    bool stopping() const { return stop_.load() || progress_.cancelRequested.load(); }

    void readAll() {
        while (const auto chunk = free_.pop()) {
            if (stopping()) {
                break;
            }
            const ReadResult read = source_.read(buffers_[chunk->buffer]);
            if (read.errorNumber != 0) {
                readError_ = read.errorNumber;
                stop_ = true;
                break;
            }
            if (read.count == 0) {
                break;
            }
            toTransform_.push({chunk->buffer, read.count});
        }
        toTransform_.close();
    }

    void transformAll(crypto::CipherKey &key) {
        while (const auto chunk = toTransform_.pop()) {
            if (!stopping()) {
                key.transform(std::span(buffers_[chunk->buffer]).first(chunk->size));
            }
            toWrite_.push(*chunk);
        }
        toWrite_.close();
    }

    // Keeps handing buffers back after a failure, so that the reader is never stuck.
    void writeAll() {
        while (const auto chunk = toWrite_.pop()) {
            if (!stopping()) {
                const int error =
                    sink_.write(std::span(buffers_[chunk->buffer]).first(chunk->size));
                if (error != 0) {
                    writeError_ = error;
                    stop_ = true;
                } else {
                    progress_.bytesDone += chunk->size;
                }
            }
            free_.push(*chunk);
        }
        free_.close();
    }

    TransferResult result() const {
        if (readError_ != 0) {
            return {TransferOutcome::ReadFailed, readError_};
        }
        if (writeError_ != 0) {
            return {TransferOutcome::WriteFailed, writeError_};
        }
        if (progress_.cancelRequested.load()) {
            return {TransferOutcome::Cancelled, 0};
        }
        return {};
    }

    ByteSource &source_;
    ByteSink &sink_;
    TransferProgress &progress_;
    std::vector<std::vector<std::uint8_t>> buffers_;
    Channel free_;
    Channel toTransform_;
    Channel toWrite_;
    std::atomic<bool> stop_{false};
    int readError_ = 0;   // written by the reader only, read after it joined
    int writeError_ = 0;  // likewise for the writer
};

}  // namespace

TransferResult TransformStream(ByteSource &source, ByteSink &sink, crypto::CipherKey &key,
                               TransferProgress &progress) {
    Pipeline pipeline(source, sink, progress);
    return pipeline.run(key);
}

}  // namespace nachtwache
