// The monitor's short inter-process lock around one CAL-data access, given back only when this command took it.
#pragma once

#include <cstdint>
#include <string>

class CALDataShortLock {
public:
    // Takes the short lock without waiting when `wanted`; otherwise takes nothing and counts as granted.
    CALDataShortLock(bool wanted, const std::string& serial, const std::string& product);
    ~CALDataShortLock();

    CALDataShortLock(const CALDataShortLock&) = delete;
    CALDataShortLock& operator=(const CALDataShortLock&) = delete;

    // 0 when the command may go on; the lock library's refusal otherwise.
    int32_t result() const { return result_; }

private:
    std::string serial_;
    std::string product_;
    bool taken_ = false;
    int32_t result_ = 0;
};
