#pragma once

// What every container format gives the transfer: the shape of its chunks and the step that
// turns one chunk of the source into what is written.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace nachtwache {

inline constexpr std::size_t TransferChunkSize = std::size_t{1} << 20;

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

}  // namespace nachtwache
