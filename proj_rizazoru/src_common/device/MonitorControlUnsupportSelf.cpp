/*
 * Refuses the self-calibration result query at once, without asking the monitor or the library.
 */
#include "device/MonitorControlUnsupportSelf.h"

#include "device/DeviceResultCodes.h"

namespace tw::rizazoru::device {

int MonitorControlUnsupportSelf::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceFailure;
}

} // namespace tw::rizazoru::device
