#include "HeldSemaphores.h"

HeldSemaphores& HeldSemaphores::instance()
{
    static HeldSemaphores inst;
    return inst;
}

void HeldSemaphores::markHeld(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(path);
}

bool HeldSemaphores::release(const std::string& path, const std::function<bool()>& give)
{
    // The increment happens under the mutex so that a concurrent second unlock
    // of this process cannot pass the check before the first one clears it.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = held_.find(path);
    if (it == held_.end())
        return false;
    if (!give())
        return false;
    held_.erase(it);
    return true;
}

bool HeldSemaphores::isHeld(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return held_.count(path) != 0;
}
