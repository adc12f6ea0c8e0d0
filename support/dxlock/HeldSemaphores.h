// Process-wide record of the lock semaphores this process holds, by lock-file path.
#pragma once
#include <functional>
#include <mutex>
#include <set>
#include <string>

// A semaphore may only be given back by the process that took it; a second
// unlock would otherwise raise it above 1 and let two holders in. The record
// outlives the lock controller, so a lock still held across DXLRelease and
// DXLInit can be given back afterwards.
class HeldSemaphores {
public:
    static HeldSemaphores& instance();

    void markHeld(const std::string& path);
    // Runs give() only when path is held; forgets it when give() succeeds.
    // Returns give()'s result, or false when not held.
    bool release(const std::string& path, const std::function<bool()>& give);
    bool isHeld(const std::string& path);

private:
    std::mutex mutex_;
    std::set<std::string> held_;
};
