// The process's lock controller: one semaphore object per name pair and kind.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "CSemaphoreControl.h"
#include "DetailError.h"

class CLockControl {
public:
    using Table = std::map<std::pair<std::string, std::string>, std::unique_ptr<CSemaphoreControl>>;

    CLockControl() = default;
    // Closes every semaphore object: Order, then Short, then Long.
    virtual ~CLockControl();
    CLockControl(const CLockControl&) = delete;
    CLockControl& operator=(const CLockControl&) = delete;

    // 0 when taken, -2 when busy and not waiting, -1 on failure.
    int LongProcLock(const std::string& a, const std::string& b, DetailError& detail);
    int ShortProcLock(const std::string& a, const std::string& b, signed char wait, DetailError& detail);
    int OrderLock(const std::string& a, const std::string& b, DetailError& detail);

    bool LongProcUnLock(const std::string& a, const std::string& b);
    bool ShortProcUnLock(const std::string& a, const std::string& b);
    bool OrderUnLock(const std::string& a, const std::string& b);

private:
    int SemaphoreLock(const std::string& a, const std::string& b, signed char wait, Table& table, const char* kind,
                      DetailError& detail);
    bool SemaphoreUnLock(const std::string& a, const std::string& b, Table& table);

    // Held only while a pair is looked up or inserted, never while a lock waits.
    std::mutex tablesMutex_;
    Table order_;
    Table short_;
    Table long_;
};
