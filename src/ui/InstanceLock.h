#pragma once

namespace nachtwache {

// One interactive instance per user: an advisory lock on a file in the user's runtime
// folder. The kernel drops it when the process ends, so a crash never blocks a restart.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // True when this process holds the lock (now or from an earlier call).
    bool acquire();

private:
    int fd_ = -1;
};

}  // namespace nachtwache
