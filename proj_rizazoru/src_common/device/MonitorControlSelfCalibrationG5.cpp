#include "device/MonitorControlSelfCalibrationG5.h"

#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

std::vector<MonitorControlSelfCalibrationG5Family::TargetSlot> MonitorControlSelfCalibrationG5::targetSlots()
{
    return presetSlots(1);
}

void MonitorControlSelfCalibrationG5::cancelSteps(unsigned* agentError)
{
    TW_DX_CHECK(selectNoSlot());
    // A standard mode that already reports success has nothing to cancel.
    if (readResult().error == 0) {
        if (agentError)
            *agentError = tw::netagent::AgentErrorCancelRefused;
        return;
    }
    // This generation keeps each target's own flag.
    markTargetsCancelled(targetSlots(), false);
    markStandardResultDone();
    switchOffSchedule();
}

} // namespace tw::rizazoru::device
