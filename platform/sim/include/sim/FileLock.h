// An exclusive advisory lock on a lock file, held for one scope, so two processes never interleave writes.
#pragma once

#include <string>

namespace twqz::sim {

class FileLock {
public:
    // Blocks until the lock on `path` (created when missing) is held; the holding thread may
    // take it again (nested scopes).
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::string path_;
};

} // namespace twqz::sim
