/*
 * Counts how many copies of given bytes lie in this process's memory, by walking /proc/self/maps
 * and reading /proc/self/mem. The object maps one private area of Size bytes: needle() hands out
 * its front for the bytes to look for, and its last Chunk bytes are the read buffer. That area is
 * cut out of every searched mapping, so neither the needles nor the buffer count as copies.
 */
#include "support/MemorySearch.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace nachtwache::test {

namespace {

bool Searched(const std::string &line, const std::string &permissions,
              MemorySearch::Mappings mappings) {
    // [vsyscall] and [vvar] are left out even when marked readable; unreadable mappings are never
    // searched.
    if (permissions.empty() || permissions[0] != 'r' ||
        line.find("[vsyscall]") != std::string::npos || line.find("[vvar]") != std::string::npos) {
        return false;
    }
    // With Mappings::Readable every readable mapping is searched; otherwise only writable ones.
    return mappings == MemorySearch::Mappings::Readable ||
           (permissions.size() > 1 && permissions[1] == 'w');
}

}  // namespace

MemorySearch::MemorySearch(Mappings mappings) : mappings_(mappings) {
    void *area = mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        throw std::runtime_error("no room for the memory search");
    }
    area_ = static_cast<std::uint8_t *>(area);
}

MemorySearch::~MemorySearch() {
    munmap(area_, Size);
}

std::span<std::uint8_t> MemorySearch::needle(std::size_t length) {
    // Needles are laid out one after another from the start of the area, growing used_.
    const std::span<std::uint8_t> room(area_ + used_, length);
    used_ += length;
    return room;
}

int MemorySearch::copiesOf(std::span<const std::uint8_t> needle) const {
    const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) {
        throw std::runtime_error("/proc/self/mem cannot be read");
    }
    const auto ours = reinterpret_cast<std::uintptr_t>(area_);
    std::ifstream maps("/proc/self/maps");
    int found = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::string permissions;
        fields >> std::hex >> begin >> dash >> end >> permissions;
        if (!Searched(line, permissions, mappings_)) {
            continue;
        }
        // The kernel may have merged our mapping with a neighbour.
        found += copiesIn(memory, needle, begin, std::min(end, std::max(begin, ours)));
        found += copiesIn(memory, needle, std::max(begin, std::min(end, ours + Size)), end);
    }
    close(memory);
    return found;
}

int MemorySearch::copiesIn(int memory, std::span<const std::uint8_t> needle, std::uintptr_t begin,
                           std::uintptr_t end) const {
    // Reads land in the area's last Chunk bytes, which the search itself skips.
    std::uint8_t *room = area_ + Size - Chunk;
    int found = 0;
    for (std::uintptr_t at = begin; at + needle.size() <= end;) {
        const std::size_t want = std::min<std::size_t>(Chunk, end - at);
        const ssize_t got = pread(memory, room, want, static_cast<off_t>(at));
        // A read shorter than the needle ends this range, as when the memory cannot be read.
        if (got < static_cast<ssize_t>(needle.size())) {
            break;
        }
        const std::uint8_t *last = room + got;
        for (const std::uint8_t *hit = room;
             (hit = static_cast<const std::uint8_t *>(memmem(
                  hit, static_cast<std::size_t>(last - hit), needle.data(), needle.size()))) !=
             nullptr;
             ++hit) {
            ++found;
        }
        if (static_cast<std::size_t>(got) < want || at + want == end) {
            break;
        }
        // Chunks overlap, so that no copy hides across a boundary.
        at += want - (needle.size() - 1);
    }
    return found;
}

}  // namespace nachtwache::test
