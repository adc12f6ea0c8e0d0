// The monitor-control library's self-calibration records built from the agent's data records, and back.
#pragma once

#include <cstdint>

#include "dxc/DxCtrl.h"
#include "tw/MonitorParameter.h"
#include "tw/SelfCalibrationSchedule.h"
#include "tw/TargetSetting.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

tw::MonitorParameter MonitorParameterWithResultSetting(const DxCtrlSelfCalibrationResultSetting& setting);
DxCtrlSelfCalibrationResultSetting ResultSettingWithMonitorParameter(const tw::MonitorParameter& parameter);

DxCtrlSelfCalibrationTargetV3 TargetV3WithTargetSetting(const tw::TargetSetting& setting);
// Fills the library's V5 target through its setters; the first failing setter's code ends it.
int TargetV5WithTargetSetting(const tw::TargetSetting& setting, DxCtrlSelfCalTargetV5* target);

// The schedule as the library's first-form record (the agent fills bytes 0 to 11, the library the
// next run's date). kDeviceOutOfRange, out untouched, when a field the kind uses does not fit.
int ScheduleWithSelfCalibrationSchedule(const tw::SelfCalibrationSchedule& schedule,
                                        DxCtrlSelfCalibrationSchedule& out);
// The same as the second-form record.
int ScheduleWithSelfCalibrationScheduleV2(const tw::SelfCalibrationSchedule& schedule,
                                          DxCtrlSelfCalibrationScheduleV2& out);

} // namespace tw::rizazoru::device
