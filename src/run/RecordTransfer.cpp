#include "run/RecordTransfer.h"

#include <algorithm>
#include <vector>

#include "run/Interruption.h"

namespace nachtwache {

namespace {

using format0200::PieceLength;
using format0200::RecordLength;

// Whole records to a chunk, about as much as the 0100 run moves at a time.
constexpr std::size_t RecordsPerChunk = 16;

bool Cancelled(const TransferProgress &progress) {
    return progress.cancelRequested.load() || PendingInterruption() != 0;
}

}  // namespace

TransferResult SealRecords(ByteSource &plain, ByteSink &sink, format0200::Encryptor &encryptor,
                           TransferProgress &progress) {
    std::vector<std::uint8_t> pieces(RecordsPerChunk * PieceLength);
    std::vector<std::uint8_t> records(RecordsPerChunk * RecordLength);
    while (!encryptor.finished()) {
        if (Cancelled(progress)) {
            return {TransferOutcome::Cancelled, 0};
        }
        const ReadResult read = plain.read(pieces);
        if (read.errorNumber != 0) {
            return {TransferOutcome::ReadFailed, read.errorNumber};
        }
        // A source gives less than asked only at its end.
        const bool end = read.count < pieces.size();
        const format0200::SealProgress sealed =
            encryptor.sealRecords(std::span(pieces).first(read.count), end, records);
        if (!sealed.ok || sealed.consumed != read.count) {
            return {TransferOutcome::WriteFailed, EIO};
        }
        if (const int error = sink.write(std::span(records).first(sealed.produced)); error != 0) {
            return {TransferOutcome::WriteFailed, error};
        }
        progress.bytesDone += read.count;
    }
    return {};
}

TransferResult OpenRecords(ByteSource &records, ByteSink &sink, format0200::Decryptor &decryptor,
                           TransferProgress &progress) {
    std::vector<std::uint8_t> input(RecordsPerChunk * RecordLength);
    std::vector<std::uint8_t> plain(input.size());
    std::size_t carried = 0;  // the start of a record that the last chunk cut
    bool end = false;
    while (!end) {
        if (Cancelled(progress)) {
            return {TransferOutcome::Cancelled, 0};
        }
        const ReadResult read = records.read(std::span(input).subspan(carried));
        if (read.errorNumber != 0) {
            return {TransferOutcome::ReadFailed, read.errorNumber};
        }
        end = read.count < input.size() - carried;
        const std::size_t available = carried + read.count;
        const format0200::RecordProgress opened =
            decryptor.openRecords(std::span(input).first(available), end, plain);
        if (format0200::IsRefusal(opened.check)) {
            return {TransferOutcome::Damaged, 0};
        }
        if (const int error = sink.write(std::span(plain).first(opened.produced)); error != 0) {
            return {TransferOutcome::WriteFailed, error};
        }
        progress.bytesDone += read.count;
        if (opened.check == format0200::RecordCheck::Final) {
            // The final record must be the container's last byte.
            std::uint8_t more = 0;
            const ReadResult after = end ? ReadResult{} : records.read(std::span(&more, 1));
            if (after.errorNumber != 0) {
                return {TransferOutcome::ReadFailed, after.errorNumber};
            }
            return after.count == 0 && opened.consumed == available
                       ? TransferResult{}
                       : TransferResult{TransferOutcome::Damaged, 0};
        }
        carried = available - opened.consumed;
        std::copy(input.begin() + static_cast<std::ptrdiff_t>(opened.consumed),
                  input.begin() + static_cast<std::ptrdiff_t>(available), input.begin());
    }
    return {TransferOutcome::Damaged, 0};  // the input ended before the final record
}

}  // namespace nachtwache
