// The local date and time as the monitor's self-calibration clock record.
#pragma once

#include <Poco/Timestamp.h>

#include "dxc/DxCtrl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// The instant in the local time in force then (the record keeps the minute).
DxCtrlSelfCalibrationClockTime LocalClockTimeAt(const Poco::Timestamp& utc);
DxCtrlSelfCalibrationClockTime LocalClockTimeNow();

} // namespace tw::rizazoru::device
