/*
 * Answers the self-calibration result query with kDeviceNotSupported and leaves the result
 * argument untouched.
 */
#include "device/MonitorControlPending.h"

#include "device/DeviceResultCodes.h"

namespace tw::rizazoru::device {

int MonitorControlPending::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceNotSupported;
}

} // namespace tw::rizazoru::device
