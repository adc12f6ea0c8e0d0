// One monitor's short inter-process lock for a scope, taken without waiting and released on leaving.
#pragma once

#include <string>

#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class DxShortProcLocker {
public:
    DxShortProcLocker(const std::string& serial, const std::string& product);
    ~DxShortProcLocker();
    DxShortProcLocker(const DxShortProcLocker&) = delete;
    DxShortProcLocker& operator=(const DxShortProcLocker&) = delete;

    // False, with a warning, while any program holds the monitor's long lock or its short lock.
    bool startLock();
    bool isLocked() const { return locked_; }

private:
    std::string serial_;
    std::string product_;
    bool locked_ = false;
};

} // namespace tw::rizazoru::device
