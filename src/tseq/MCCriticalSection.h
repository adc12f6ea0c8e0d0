// Recursive lock private to the process, guarding a calibrator's run state and the LUT store.
#pragma once

#include <mutex>

class MCCriticalSection {
public:
    MCCriticalSection() = default;
    MCCriticalSection(const MCCriticalSection&) = delete;
    MCCriticalSection& operator=(const MCCriticalSection&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};
