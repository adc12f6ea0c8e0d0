// The controller of a G5 self-calibration monitor with one self index and no numbered colour modes.
#pragma once

#include "device/MonitorControlPending.h"

namespace tw::netagent::device {

class MonitorControlSelfCalibrationG5 : public MonitorControlPending {
public:
    using MonitorControlPending::MonitorControlPending;

    std::string monitorType() const override { return "SelfCalibrationG5"; }
};

} // namespace tw::netagent::device
