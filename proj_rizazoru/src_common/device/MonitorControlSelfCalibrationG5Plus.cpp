#include "device/MonitorControlSelfCalibrationG5Plus.h"

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

std::vector<MonitorControlSelfCalibrationG5Family::TargetSlot> MonitorControlSelfCalibrationG5Plus::targetSlots()
{
    // The monitor's own count: a fixed five would select sub-indices it does not have and fail.
    return presetSlots(saneCount(DxCtrlGetSelfIndexCount(sn(), pn())));
}

void MonitorControlSelfCalibrationG5Plus::cancelSteps(unsigned*)
{
    markTargetsCancelled(targetSlots(), true);
    markStandardResultDone();
    switchOffSchedule();
}

} // namespace tw::rizazoru::device
