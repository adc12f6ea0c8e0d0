/*
 * Remembers a monitor's colour mode on construction and sets it again on destruction. In between,
 * validate may settle on another mode, which cancels the restoring.
 */
#include "device/ColorModeKeeper.h"

#include "device/DeviceResultCodes.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

MonitorControl::ColorModeKeeper::ColorModeKeeper(MonitorControl* controller) : controller_(controller)
{
    // A time-out is no failure here, so the index then counts as known.
    known_ = !IsDeviceFailure(controller_->getColorModeIndex(&savedIndex_));
    // Restoring a mode that was never read would switch the monitor to a guess.
    restore_ = known_;
    if (!known_)
        savedIndex_ = 0;
}

MonitorControl::ColorModeKeeper::~ColorModeKeeper()
{
    if (restore_)
        controller_->setColorModeIndex(savedIndex_);
}

bool MonitorControl::ColorModeKeeper::tryIndex(unsigned index)
{
    const int code = controller_->setColorModeIndex(index);
    if (code == kDeviceNotSupported)
        return false;
    TW_DX_CHECK(code);
    return true;
}

void MonitorControl::ColorModeKeeper::validate(const std::vector<signed char>& skipFlags)
{
    if (!known_ || savedIndex_ >= skipFlags.size() || skipFlags[savedIndex_] == 0)
        return;
    // With saved index 2 and flags 0, 0, 1, 1, 0, index 4 is tried first, then 1, then 0. If all
    // are refused, the saved mode is still restored.
    for (unsigned i = savedIndex_ + 1; i < skipFlags.size(); ++i) {
        if (skipFlags[i] == 0 && tryIndex(i)) {
            restore_ = false;
            return;
        }
    }
    for (unsigned i = savedIndex_; i-- > 0;) {
        if (skipFlags[i] == 0 && tryIndex(i)) {
            restore_ = false;
            return;
        }
    }
}

} // namespace tw::rizazoru::device
