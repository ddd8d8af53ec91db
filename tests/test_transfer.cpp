/*
 * Tests the chunked transfer that reads a ByteSource, applies a step to each chunk and writes a
 * ByteSink. In-memory sources and sinks control the length, the failing position, stalls and the
 * read count. TransformChunks is driven directly with the stream shape and an RC4 step, so its
 * output can be compared with EncryptText over the whole text at once. ChunkTransfer is started
 * before its step exists and given the step only in finish, which shows reading ahead, dropping
 * unfinished and a failing sink preparation. Whole runs through ScriptedRun then check the
 * container layout, decrypting back and cancelling midway.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "crypt/CryptMod.h"
#include "formats/Format0100.h"
#include "run/Module1.h"
#include "run/Transfer.h"
#include "support/ScriptedRun.h"
#include "support/TempFolder.h"

namespace nachtwache {
namespace {

using test::ReadBytes;
using test::ScriptedRun;
using test::TempFolder;
using test::WriteBytes;

constexpr std::size_t Chunk = TransferChunkSize;

// The low byte of (i * 131) ^ (i >> 11): for i = 2048, i * 131 ends in byte 0 and i >> 11 is 1,
// giving 1. This keeps successive 2048-byte stretches from repeating.
Bytes Pattern(std::size_t length) {
    Bytes data(length);
    for (std::size_t index = 0; index < length; ++index) {
        data[index] = static_cast<std::uint8_t>((index * 131) ^ (index >> 11));
    }
    return data;
}

class MemorySource : public ByteSource {
public:
    explicit MemorySource(Bytes data, std::size_t failAt = SIZE_MAX, int error = EIO)
        : data_(std::move(data)), failAt_(failAt), error_(error) {}
    // Returns data up to, but never past, failAt. Once the position reaches failAt, every read
    // returns zero bytes and the error. With Chunk-sized reads and failAt Chunk + 100, the second
    // read stops at 100 bytes and the third fails. With no fail point, reads give zero bytes and
    // no error once the data is spent.
    ReadResult read(std::span<std::uint8_t> buffer) override {
        if (position_ >= failAt_) {
            return {0, error_};
        }
        const std::size_t count =
            std::min({buffer.size(), data_.size() - position_, failAt_ - position_});
        if (count > 0) {
            std::memcpy(buffer.data(), data_.data() + position_, count);
        }
        position_ += count;
        return {count, 0};
    }

private:
    Bytes data_;
    std::size_t position_ = 0;
    std::size_t failAt_;
    int error_;
};

// Accepts a number of bytes, then fails like a full disk.
class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::size_t capacity = SIZE_MAX) : capacity_(capacity) {}
    // A write that would pass the capacity is refused whole and keeps none of its bytes. With
    // capacity 2 * Chunk + 5 and Chunk-sized writes, two fit and the third, reaching 3 * Chunk,
    // gets ENOSPC, so exactly 2 * Chunk remain.
    int write(std::span<const std::uint8_t> bytes) override {
        if (written.size() + bytes.size() > capacity_) {
            return ENOSPC;
        }
        written.insert(written.end(), bytes.begin(), bytes.end());
        return 0;
    }
    Bytes written;

private:
    std::size_t capacity_;
};

// The same algorithm, cipher and password that EncryptText receives in these tests, so streamed
// output and whole-text output can be compared byte for byte.
crypto::CipherKey Key() {
    return *PrepareCipherKey(Algorithm::Md5, crypto::CALG_RC4, u"pw");
}

class ChunkBoundaryTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ChunkBoundaryTest, StreamGivesTheWholeTextResult) {
    const Bytes plain = Pattern(GetParam());
    MemorySource source(plain);
    MemorySink sink;
    TransferProgress progress;
    auto key = Key();
    // Equality with EncryptText shows that splitting into chunks does not change the cipher
    // stream; the lengths sit on and around the chunk size. bytesDone counts plain bytes.
    const TransferResult result = TransformChunks(
        source, sink, progress, TransferThreads::CallerAndHelper, StreamShape(), StreamStep(key));
    EXPECT_EQ(result.outcome, TransferOutcome::Completed);
    EXPECT_EQ(sink.written, EncryptText(Algorithm::Md5, crypto::CALG_RC4, plain, u"pw"));
    EXPECT_EQ(progress.bytesDone.load(), plain.size());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChunkBoundaryTest,
                         testing::Values(0, 1, Chunk - 1, Chunk, Chunk + 1, 5 * Chunk + 12345));

TEST(Transfer, ReadErrorMidwayIsReported) {
    MemorySource source(Pattern(3 * Chunk), Chunk + 100, EIO);
    MemorySink sink;
    TransferProgress progress;
    auto key = Key();
    const TransferResult result = TransformChunks(
        source, sink, progress, TransferThreads::CallerAndHelper, StreamShape(), StreamStep(key));
    EXPECT_EQ(result.outcome, TransferOutcome::ReadFailed);
    EXPECT_EQ(result.errorNumber, EIO);
}

TEST(Transfer, WriteErrorMidwayIsReported) {
    MemorySource source(Pattern(6 * Chunk));
    MemorySink sink(2 * Chunk + 5);
    TransferProgress progress;
    auto key = Key();
    const TransferResult result = TransformChunks(
        source, sink, progress, TransferThreads::CallerAndHelper, StreamShape(), StreamStep(key));
    EXPECT_EQ(result.outcome, TransferOutcome::WriteFailed);
    EXPECT_EQ(result.errorNumber, ENOSPC);
    EXPECT_EQ(sink.written.size(), 2 * Chunk);
}

// A source that stalls after its first chunk until the cancel has been pressed.
class StallingSource : public ByteSource {
public:
    explicit StallingSource(TransferProgress &progress) : progress_(progress) {}
    ReadResult read(std::span<std::uint8_t> buffer) override {
        // The first read fills its buffer at once. Every later read sets stalled and spins until
        // cancel is requested, so the source never ends and only a cancel can stop the transfer.
        if (reads_++ > 0) {
            stalled = true;
            while (!progress_.cancelRequested.load()) {
                std::this_thread::yield();
            }
        }
        std::memset(buffer.data(), 'x', buffer.size());
        return {buffer.size(), 0};
    }

    std::atomic<bool> stalled{false};

private:
    TransferProgress &progress_;
    int reads_ = 0;
};

TEST(Transfer, CancelStopsAnEndlessSource) {
    TransferProgress progress;
    StallingSource source(progress);
    MemorySink sink;
    auto key = Key();
    // Waits for the stall before cancelling, so the cancel arrives while a read is blocked and not
    // before the transfer starts.
    std::thread canceller([&] {
        while (!source.stalled.load()) {
            std::this_thread::yield();
        }
        progress.cancelRequested = true;
    });
    const TransferResult result = TransformChunks(
        source, sink, progress, TransferThreads::CallerAndHelper, StreamShape(), StreamStep(key));
    canceller.join();
    EXPECT_EQ(result.outcome, TransferOutcome::Cancelled);
}

// Counts its reads; endless unless given a length.
class CountingSource : public ByteSource {
public:
    explicit CountingSource(std::size_t length = SIZE_MAX) : left_(length) {}
    // reads is atomic because the helper thread reads while the test thread polls it.
    ReadResult read(std::span<std::uint8_t> buffer) override {
        ++reads;
        const std::size_t count = std::min(buffer.size(), left_);
        std::memset(buffer.data(), 'x', count);
        left_ -= count;
        return {count, 0};
    }
    std::atomic<int> reads{0};

private:
    std::size_t left_;
};

// Begun before the step is known, as while a key is derived: the helper reads ahead, but
// nothing reaches the sink before finish.
TEST(ChunkTransfer, ReadsAheadBeforeTheStepAndWritesOnlyInFinish) {
    CountingSource source(3 * Chunk + 5);
    MemorySink sink;
    ChunkTransfer transfer(source, sink, StreamShape(), TransferThreads::CallerAndHelper);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // With 3 * Chunk + 5 bytes, four reads cover the whole source if each takes one chunk. The
    // ten-second deadline keeps a stuck helper from hanging the test.
    while (source.reads.load() < 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    EXPECT_GE(source.reads.load(), 4) << "the whole source read ahead";
    EXPECT_TRUE(sink.written.empty());
    TransferProgress progress;
    auto key = Key();
    EXPECT_EQ(transfer.finish(progress, StreamStep(key)).outcome, TransferOutcome::Completed);
    EXPECT_EQ(sink.written,
              EncryptText(Algorithm::Md5, crypto::CALG_RC4, Bytes(3 * Chunk + 5, 'x'), u"pw"));
    EXPECT_EQ(progress.bytesDone.load(), 3 * Chunk + 5);
}

// A transfer dropped unfinished, say after a wrong password, stops its helper, however
// much the source still has, and writes nothing.
TEST(ChunkTransfer, DroppedUnfinishedStopsAndWritesNothing) {
    CountingSource source;
    MemorySink sink;
    bool prepared = false;
    {
        // The preparation returns 0, meaning the sink is ready. prepared being set shows it ran
        // even though finish was never called.
        ChunkTransfer transfer(source, sink, StreamShape(), TransferThreads::CallerAndHelper,
                               [&prepared] {
                                   prepared = true;
                                   return 0;
                               });
        while (source.reads.load() == 0) {
            std::this_thread::yield();
        }
    }
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(sink.written.empty());
    const int reads = source.reads.load();
    // The count must not move over 20 ms after the transfer is destroyed, so destruction has
    // stopped the helper and not merely stopped waiting for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(source.reads.load(), reads) << "nothing reads on";
}

class SinkPreparationTest : public testing::TestWithParam<TransferThreads> {};

// A sink that cannot be made ready saves the reading: nothing is read or written, and the
// preparation's reason is the transfer's.
TEST_P(SinkPreparationTest, FailureEndsTheTransferBeforeAnythingIsRead) {
    CountingSource source(6 * Chunk);
    MemorySink sink;
    // The preparation reports EACCES. In both thread modes this becomes WriteFailed with that
    // number, before a single read.
    ChunkTransfer transfer(source, sink, StreamShape(), GetParam(), [] { return EACCES; });
    TransferProgress progress;
    progress.bytesTotal = 6 * Chunk;
    auto key = Key();
    const TransferResult result = transfer.finish(progress, StreamStep(key));
    EXPECT_EQ(result.outcome, TransferOutcome::WriteFailed);
    EXPECT_EQ(result.errorNumber, EACCES);
    EXPECT_EQ(source.reads.load(), 0);
    EXPECT_TRUE(sink.written.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, SinkPreparationTest,
                         testing::Values(TransferThreads::Caller,
                                         TransferThreads::CallerAndHelper));

class StreamedRunTest : public testing::TestWithParam<std::size_t> {
protected:
    TempFolder folder;
    ScriptedRun ui;
};

TEST_P(StreamedRunTest, ContainerHoldsTheWholeTextCipherAndDecryptsBack) {
    const Bytes plain = Pattern(GetParam());
    WriteBytes(folder / "daten.bin", plain);
    ui.passwords = {QStringLiteral("Kennwort"), QStringLiteral("Kennwort")};
    ASSERT_EQ(ui.run(folder / "daten.bin", Algorithm::Sha1).status, ExitStatus::Done);
    const Bytes container = ReadBytes(folder / "daten.bin.nachtwache");
    // Here the container is the plain length plus a 24-byte head, followed by the whole-text RC4
    // cipher.
    ASSERT_EQ(container.size(), plain.size() + 24);
    EXPECT_EQ(Bytes(container.begin() + 24, container.end()),
              EncryptText(Algorithm::Sha1, crypto::CALG_RC4, plain, u"Kennwort"));

    ASSERT_EQ(ui.run(folder / "daten.bin.nachtwache").status, ExitStatus::Done);
    // daten.bin still exists from the first step, so decrypting writes the numbered name
    // daten(1).bin. transfers counts one transfer per run.
    EXPECT_EQ(ReadBytes(folder / "daten(1).bin"), plain);
    EXPECT_EQ(ui.transfers, 2);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StreamedRunTest,
                         testing::Values(0, 1, Chunk - 1, Chunk, Chunk + 1, 3 * Chunk + 7,
                                         4 * Chunk, 4 * Chunk + 1, 9 * Chunk + 3));

TEST(StreamedRun, CancelMidwayLeavesNothingAndEndsWithStatus2) {
    TempFolder folder;
    WriteBytes(folder / "gross.bin", Pattern(96 * Chunk));
    const auto before = folder.snapshot();
    ScriptedRun ui;
    ui.passwords = {QStringLiteral("pw")};
    // Cancelling after two of 96 chunks must end as Cancelled, show no message and leave the
    // folder exactly as before.
    ui.cancelAtBytes = 2 * Chunk;
    EXPECT_EQ(ui.run(folder / "gross.bin").status, ExitStatus::Cancelled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(folder.snapshot(), before);
}

}  // namespace
}  // namespace nachtwache
