#pragma once

// The strong container's records as a transfer's chunks (see ChunkStream.h), each of whole
// records: sealing the plain file, or opening a container's records after its head. An
// opened record's plain text reaches the sink only after it opened; a file gets its name
// only after the final one opened.

#include "crypt/Format0200.h"
#include "formats/ChunkStream.h"

namespace nachtwache {

// Sealing reads the plain file and writes the container: the head, then the records.
// The transfer's progress counts the plain bytes read.
[[nodiscard]] ChunkShape SealingShape();
[[nodiscard]] ChunkStep SealingStep(format0200::Encryptor &encryptor);

// Opening reads a container's records after its head and writes the plain text; the
// transfer's progress counts the container's bytes read. Damaged when a record is refused,
// the final one is missing, or anything follows it. On the helper-thread way, opened
// records reach the sink while later ones are still being read.
[[nodiscard]] ChunkShape OpeningShape();
[[nodiscard]] ChunkStep OpeningStep(format0200::Decryptor &decryptor);

}  // namespace nachtwache
