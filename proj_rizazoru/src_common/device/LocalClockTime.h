// The local date and time now as the monitor's self-calibration clock record.
#pragma once

#include "dxc/DxCtrl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

DxCtrlSelfCalibrationClockTime LocalClockTimeNow();

} // namespace tw::rizazoru::device
