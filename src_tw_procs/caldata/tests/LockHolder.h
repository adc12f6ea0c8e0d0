// Another process holding a monitor's long lock through the lock library, until told to let go.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

class LockHolder {
public:
    // Forks a child that takes the long lock of (serial, product); returns once it answered. Start it
    // before this process uses the lock library: the child must not share this process's lock objects.
    LockHolder(const std::string& serial, const std::string& product);
    // Lets go (when not done yet) and reaps the child.
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // What the child's lock call answered.
    int32_t lockResult() const { return lockResult_; }
    // Tells the child to give the lock back and answers what its unlock returned: 0 only when the
    // child still held both its locks.
    int32_t release();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int32_t lockResult_ = 0;
};
