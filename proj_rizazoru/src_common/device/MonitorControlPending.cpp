#include "device/MonitorControlPending.h"

#include "device/DeviceResultCodes.h"

namespace tw::netagent::device {

int MonitorControlPending::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceNotSupported;
}

} // namespace tw::netagent::device
