/*
 * Keeps one instance per user by holding an exclusive, non-blocking flock on a lock file for the
 * lifetime of an InstanceLock. The destructor closes the descriptor, which releases the lock.
 */
#include "ui/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace nachtwache {

namespace {

// An unset or empty XDG_RUNTIME_DIR falls back to /tmp, with the user id in the name so that users
// do not share a lock file.
std::string LockPath() {
    const char *runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
        return std::string(runtimeFolder) + "/nachtwache.lock";
    }
    return "/tmp/nachtwache-" + std::to_string(::getuid()) + ".lock";
}

}  // namespace

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool InstanceLock::acquire() {
    if (fd_ >= 0) {
        return true;
    }
    const int fd = ::open(LockPath().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return true;  // without a lock file, never keep the user from working
    }
    // With LOCK_NB, a lock held elsewhere fails at once instead of waiting, and that failure is
    // the only case that returns false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace nachtwache
