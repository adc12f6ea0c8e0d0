// The controller of a G5 self-calibration monitor with numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5PlusFlat : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCalibrationG5PlusFlat"; }
};

} // namespace tw::rizazoru::device
