// The controller of a G5 self-calibration monitor with several self indices and no numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5Plus : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCalibrationG5Plus"; }
};

} // namespace tw::rizazoru::device
