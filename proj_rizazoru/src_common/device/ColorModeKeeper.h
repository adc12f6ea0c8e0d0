// A scope guard that lets a controller operation switch colour modes and puts the saved mode back at its end.
#pragma once

#include <vector>

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControl::ColorModeKeeper {
public:
    // Saves the current mode; when it cannot be read the keeper is disarmed and never switches.
    explicit ColorModeKeeper(MonitorControl* controller);
    // Switches back to the saved mode unless validate moved the monitor on, or the mode was unknown.
    ~ColorModeKeeper();
    ColorModeKeeper(const ColorModeKeeper&) = delete;
    ColorModeKeeper& operator=(const ColorModeKeeper&) = delete;

    // When the saved mode is flagged (non-zero: not to be used), moves to the nearest usable mode,
    // later ones first, and keeps it; a refused mode is passed over. Throws DxErrorException for any
    // other failure.
    void validate(const std::vector<signed char>& skipFlags);

    unsigned savedIndex() const { return savedIndex_; }
    bool restores() const { return restore_; }

private:
    // True when the mode was taken; false when it was refused.
    bool tryIndex(unsigned index);

    MonitorControl* controller_;
    unsigned savedIndex_ = 0;
    bool restore_ = true;
    bool known_ = false;
};

} // namespace tw::rizazoru::device
