#include "io/ProcessStart.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <vector>

namespace nachtwache {

namespace {

// A program of ours holds far fewer descriptors than this before it reads a password.
constexpr int NotedRange = 1024;

bool prepared = false;
std::bitset<NotedRange> openAtStart;
std::vector<int> openBeyondRange;

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) >= 0;
}

}  // namespace

void PrepareProcess(std::span<const int> alsoNote) {
    prepared = true;
    for (int fd = 0; fd < NotedRange; ++fd) {
        openAtStart[static_cast<std::size_t>(fd)] = IsOpen(fd);
    }
    for (const int fd : alsoNote) {
        if (fd >= NotedRange && IsOpen(fd)) {
            openBeyondRange.push_back(fd);
        }
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (!openAtStart[static_cast<std::size_t>(fd)]) {
            // open takes the lowest free number: this one, as the lower ones are open now.
            const int filler = ::open("/dev/null", O_RDWR | O_NOCTTY);
            if (filler >= 0 && filler != fd) {
                ::close(filler);
            }
        }
    }
    // A core file or a debugger of the same user would see the password and the key.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

bool OpenAtStart(int fd) {
    if (!prepared) {
        return IsOpen(fd);
    }
    if (fd >= 0 && fd < NotedRange) {
        return openAtStart[static_cast<std::size_t>(fd)];
    }
    return std::ranges::find(openBeyondRange, fd) != openBeyondRange.end();
}

}  // namespace nachtwache
