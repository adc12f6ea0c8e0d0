// Operations of the three G5-generation controllers not built yet: each answers kDeviceNotSupported.
#include "device/DeviceResultCodes.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"

namespace tw::rizazoru::device {

// The response pointer is not read, so null is accepted, and no library call is made. A caller
// learns the outcome from the return code alone. The two methods below behave the same way.
int MonitorControlSelfCalibrationG5::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}

int MonitorControlSelfCalibrationG5Plus::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}

int MonitorControlSelfCalibrationG5PlusFlat::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}

} // namespace tw::rizazoru::device
