// The controller of a G5 self-calibration monitor with one self index and no numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5 : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCalibrationG5"; }
};

} // namespace tw::rizazoru::device
