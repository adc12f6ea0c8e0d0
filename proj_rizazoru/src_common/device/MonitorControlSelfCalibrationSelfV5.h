// The controller of a monitor with fifth-generation self-calibration.
#pragma once

#include "device/MonitorControlPending.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationSelfV5 : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCalibrationSelfV5"; }
};

} // namespace tw::rizazoru::device
