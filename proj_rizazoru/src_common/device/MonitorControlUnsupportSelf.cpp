#include "device/MonitorControlUnsupportSelf.h"

#include "device/DeviceResultCodes.h"

namespace tw::netagent::device {

int MonitorControlUnsupportSelf::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceFailure;
}

} // namespace tw::netagent::device
