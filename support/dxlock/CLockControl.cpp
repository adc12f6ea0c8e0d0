/*
 * Hands out named locks of three kinds, with one table of semaphore objects per kind. Locking
 * finds or creates the object for a name pair under a mutex, then waits on it after letting the
 * mutex go, so one blocked pair does not stop the others. Unlocking only looks the pair up.
 */
#include "CLockControl.h"

CLockControl::~CLockControl()
{
    // Without these calls the members would be destroyed in reverse order of declaration, Long
    // first.
    order_.clear();
    short_.clear();
    long_.clear();
}

int CLockControl::LongProcLock(const std::string& a, const std::string& b, DetailError& detail)
{
    // A wait of 0 means a busy lock returns -2 at once.
    return SemaphoreLock(a, b, 0, long_, "Long", detail);
}

int CLockControl::ShortProcLock(const std::string& a, const std::string& b, signed char wait, DetailError& detail)
{
    return SemaphoreLock(a, b, wait, short_, "Short", detail);
}

int CLockControl::OrderLock(const std::string& a, const std::string& b, DetailError& detail)
{
    // A nonzero wait blocks until the semaphore is free.
    return SemaphoreLock(a, b, 1, order_, "Order", detail);
}

bool CLockControl::LongProcUnLock(const std::string& a, const std::string& b) { return SemaphoreUnLock(a, b, long_); }

bool CLockControl::ShortProcUnLock(const std::string& a, const std::string& b) { return SemaphoreUnLock(a, b, short_); }

bool CLockControl::OrderUnLock(const std::string& a, const std::string& b) { return SemaphoreUnLock(a, b, order_); }

int CLockControl::SemaphoreLock(const std::string& a, const std::string& b, signed char wait, Table& table,
                                const char* kind, DetailError& detail)
{
    CSemaphoreControl* sem;
    {
        std::lock_guard<std::mutex> lock(tablesMutex_);
        auto& slot = table[{a, b}];
        if (!slot)
            slot = std::make_unique<CSemaphoreControl>();
        sem = slot.get();
    }
    // Entries live until the controller goes, so sem stays valid while waiting.
    return sem->WaitSemaphore(a, b, kind, wait, detail);
}

bool CLockControl::SemaphoreUnLock(const std::string& a, const std::string& b, Table& table)
{
    CSemaphoreControl* sem;
    {
        std::lock_guard<std::mutex> lock(tablesMutex_);
        auto it = table.find({a, b});
        // A pair not yet locked through this controller has no entry, and none is created.
        if (it == table.end())
            return false;
        sem = it->second.get();
    }
    return sem->ReleaseSemaphore();
}
