#pragma once

// Copies of a secret in the process's own memory, read through /proc/self/mem, which
// reports pages it cannot read instead of faulting on them. The needles and the room to
// read into lie in a mapping of the search's own, which it leaves out: it finds only
// copies made by others.

#include <cstddef>
#include <cstdint>
#include <span>

namespace nachtwache::test {

class MemorySearch {
public:
    // Readable: every mapping a core would hold; Writable: where copies can be left behind
    // (the heap, the stacks, the libraries' data, secret pages).
    enum class Mappings { Readable, Writable };

    explicit MemorySearch(Mappings mappings);
    ~MemorySearch();
    MemorySearch(const MemorySearch &) = delete;
    MemorySearch &operator=(const MemorySearch &) = delete;

    // Room for a needle of the given length in the search's own mapping.
    [[nodiscard]] std::span<std::uint8_t> needle(std::size_t length);

    [[nodiscard]] int copiesOf(std::span<const std::uint8_t> needle) const;

private:
    [[nodiscard]] int copiesIn(int memory, std::span<const std::uint8_t> needle,
                               std::uintptr_t begin, std::uintptr_t end) const;

    static constexpr std::size_t Size = 4 << 20;
    static constexpr std::size_t Chunk = 1 << 20;

    const Mappings mappings_;
    std::uint8_t *area_ = nullptr;
    std::size_t used_ = 0;
};

}  // namespace nachtwache::test
