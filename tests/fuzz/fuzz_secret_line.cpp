// The password line reader on a file or a pipe, and the UTF-8 / Windows-1252 check of each
// line. The first byte chooses the way; the rest is what the descriptor gives.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "cli/SecretLine.h"
#include "run/PasswordRule.h"

namespace {

using namespace nachtwache;
using namespace nachtwache::cli;

// Small enough for a pipe to take it all before anyone reads, and below the longest line.
constexpr std::size_t Capacity = 60000;

int DescriptorWith(std::span<const std::uint8_t> bytes, bool asPipe) {
    if (asPipe) {
        int ends[2];
        if (::pipe(ends) != 0) {
            std::abort();
        }
        if (::write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        ::close(ends[1]);
        return ends[0];
    }
    const int fd = ::memfd_create("passwort", MFD_CLOEXEC);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        std::abort();
    }
    return fd;
}

SecretBytes Copy(std::span<const std::uint8_t> bytes) {
    SecretBytes copy(bytes.size());
    std::ranges::copy(bytes, copy.bytes().begin());
    return copy;
}

void CheckLine(std::span<const std::uint8_t> line) {
    const NewPasswordCheck check = CheckNewPassword(Copy(line), Copy(line));
    if ((check.verdict == NewPasswordVerdict::Accepted) != VerdictSentence(check).isEmpty()) {
        std::abort();  // every verdict but acceptance is worded
    }
    const std::optional<SecretBytes> opening = Windows1252Password(Copy(line));
    // Printable ASCII is the same byte in Windows-1252, and always a new password.
    const bool ascii = std::ranges::all_of(line, [](std::uint8_t byte) { return byte < 0x80; });
    if (ascii && (!opening || !std::ranges::equal(opening->bytes(), line) ||
                  (check.verdict != NewPasswordVerdict::Accepted &&
                   check.verdict != NewPasswordVerdict::AskIfMeantEmpty))) {
        std::abort();
    }
    // A verdict of characters never quotes them.
    if (check.verdict == NewPasswordVerdict::Unmappable && check.unmappableCount <= 0) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool asPipe = (data[0] & 1) != 0;
    const bool watched = (data[0] & 2) != 0;
    const std::span<const std::uint8_t> input(data + 1, std::min(size - 1, Capacity));
    const int fd = DescriptorWith(input, asPipe);
    std::vector<std::uint8_t> rebuilt;
    for (;;) {
        const SecretLine line =
            watched ? ReadSecretLine(fd, [] { return false; }) : ReadSecretLine(fd);
        if (line.outcome == LineOutcome::NothingThere) {
            break;
        }
        if (line.outcome != LineOutcome::Line) {
            std::abort();  // a file or a pipe that ends is no failure and no interruption
        }
        const auto bytes = line.bytes.bytes();
        if (std::ranges::find(bytes, '\n') != bytes.end()) {
            std::abort();
        }
        CheckLine(bytes);
        // What the line left out at its start: one byte-order mark.
        constexpr std::uint8_t Mark[] = {0xEF, 0xBB, 0xBF};
        const std::size_t start = rebuilt.size();
        if (input.size() - start >= sizeof Mark &&
            std::ranges::equal(input.subspan(start, 3), Mark)) {
            rebuilt.insert(rebuilt.end(), std::begin(Mark), std::end(Mark));
        }
        rebuilt.insert(rebuilt.end(), bytes.begin(), bytes.end());
        // What the line left out: its end, "\n" or "\r\n", or nothing at the very end.
        const std::size_t at = rebuilt.size();
        if (at < input.size() && input[at] == '\r' && at + 1 < input.size() &&
            input[at + 1] == '\n') {
            rebuilt.push_back('\r');
        }
        if (rebuilt.size() < input.size()) {
            rebuilt.push_back('\n');
        }
    }
    ::close(fd);
    // Every byte was read once, in order, and nothing was made up.
    if (!std::ranges::equal(rebuilt, input)) {
        std::abort();
    }
    return 0;
}
