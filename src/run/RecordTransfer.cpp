/*
 * Streams a source through TransformChunks, handing each chunk to a lambda. For sealing, the
 * lambda turns plain pieces into sealed records. For opening, it turns whole records back into
 * plain text. Each lambda fills the spare buffer, checks that the whole chunk was consumed, then
 * swaps spare with bytes so the new content goes on. Returning false stops the transfer. The
 * encryptor or decryptor is captured by reference and used for every chunk. The last flag tells it
 * which chunk ends the stream.
 */
#include "run/RecordTransfer.h"

#include <utility>

namespace nachtwache {

namespace {

using format0200::PieceLength;
using format0200::RecordLength;

// Whole records to a chunk, about as much as the 0100 run moves at a time.
constexpr std::size_t RecordsPerChunk = 16;

}  // namespace

TransferResult SealRecords(ByteSource &plain, ByteSink &sink, format0200::Encryptor &encryptor,
                           TransferProgress &progress, TransferThreads threads) {
    // The plain side reads 16 whole pieces per chunk. The second size bounds the output: it is the
    // sealed length of a full chunk counted as the last one.
    const ChunkShape shape{RecordsPerChunk * PieceLength,
                           format0200::SealedLength(RecordsPerChunk * PieceLength, true)};
    return TransformChunks(plain, sink, progress, threads, shape,
                           [&encryptor](std::vector<std::uint8_t> &bytes, std::size_t &size,
                                        std::vector<std::uint8_t> &spare, bool last) {
                               // The spare buffer is sized per chunk, because a short last chunk
                               // seals to fewer bytes than the shape's bound.
                               spare.resize(format0200::SealedLength(size, last));
                               const format0200::SealProgress sealed =
                                   encryptor.sealRecords(std::span(bytes).first(size), last, spare);
                               // A seal that fails, or that leaves some plain bytes unconsumed,
                               // would lose data, so the transfer stops.
                               if (!sealed.ok || sealed.consumed != size) {
                                   return false;
                               }
                               // Swapping passes the sealed bytes on without copying and keeps the
                               // old buffer as the next chunk's spare.
                               std::swap(bytes, spare);
                               size = sealed.produced;
                               return true;
                           });
}

TransferResult OpenRecords(ByteSource &records, ByteSink &sink, format0200::Decryptor &decryptor,
                           TransferProgress &progress, TransferThreads threads) {
    // Chunks of whole records: only the last may end in the middle of one.
    const ChunkShape shape{RecordsPerChunk * RecordLength, RecordsPerChunk * RecordLength};
    return TransformChunks(records, sink, progress, threads, shape,
                           [&decryptor](std::vector<std::uint8_t> &bytes, std::size_t &size,
                                        std::vector<std::uint8_t> &spare, bool last) {
                               // The output buffer gets as many bytes as were read. It gets at
                               // least one, so an empty last chunk still has a buffer to write
                               // into.
                               spare.resize(std::max<std::size_t>(size, 1));
                               const format0200::RecordProgress opened =
                                   decryptor.openRecords(std::span(bytes).first(size), last, spare);
                               // Every byte must belong to a record, and the source must end with
                               // the final one.
                               const bool whole =
                                   opened.consumed == size &&
                                   (last ? opened.check == format0200::RecordCheck::Final
                                         : opened.check == format0200::RecordCheck::More);
                               // Setting size to 0 leaves no bytes of a refused or incomplete
                               // chunk to pass on.
                               if (format0200::IsRefusal(opened.check) || !whole) {
                                   size = 0;
                                   return false;
                               }
                               std::swap(bytes, spare);
                               size = opened.produced;
                               return true;
                           });
}

}  // namespace nachtwache
