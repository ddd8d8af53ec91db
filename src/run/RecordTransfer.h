#pragma once

// Streams a source through the strong container's records into a sink, in chunks of whole
// records: sealing the plain file, or opening a container's records after its head. An
// opened record's plain text reaches the sink only after it opened; a file gets its name
// only after the final one opened.

#include "crypt/Format0200.h"
#include "io/ByteStreams.h"
#include "run/Transfer.h"

namespace nachtwache {

// progress.bytesDone counts the plain bytes read.
[[nodiscard]] TransferResult SealRecords(ByteSource &plain, ByteSink &sink,
                                         format0200::Encryptor &encryptor,
                                         TransferProgress &progress, TransferThreads threads);

// progress.bytesDone counts the container's bytes read. Damaged when a record is refused,
// the final one is missing, or anything follows it. On the helper-thread way, opened
// records reach the sink while later ones are still being read.
[[nodiscard]] TransferResult OpenRecords(ByteSource &records, ByteSink &sink,
                                         format0200::Decryptor &decryptor,
                                         TransferProgress &progress, TransferThreads threads);

}  // namespace nachtwache
