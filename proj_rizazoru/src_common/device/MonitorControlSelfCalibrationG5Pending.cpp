// Operations of the three G5-generation controllers not built yet: each answers kDeviceNotSupported.
#include "device/DeviceResultCodes.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5::getCalibrationModeResult(tw::MonitorConfiguration&, tw::CorrelationInfo&,
                                                              tw::CalibrationModeResult&, unsigned*)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5::calclateSelfCalibrationResultXYZ(DxCtrlSelfCalibrationResultV4&)
{
    return kDeviceNotSupported;
}

int MonitorControlSelfCalibrationG5Plus::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5Plus::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5Plus::getCalibrationModeResult(tw::MonitorConfiguration&, tw::CorrelationInfo&,
                                                                  tw::CalibrationModeResult&, unsigned*)
{
    return kDeviceNotSupported;
}

int MonitorControlSelfCalibrationG5PlusFlat::getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult&)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5PlusFlat::executePostProcess(tw::netagent::data::RemoteCommand::Response*)
{
    return kDeviceNotSupported;
}
int MonitorControlSelfCalibrationG5PlusFlat::getCalibrationModeResult(tw::MonitorConfiguration&, tw::CorrelationInfo&,
                                                                      tw::CalibrationModeResult&, unsigned*)
{
    return kDeviceNotSupported;
}

} // namespace tw::rizazoru::device
