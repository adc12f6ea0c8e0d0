// The controller of a monitor without self-calibration or self-correction: plain reads and writes only.
#pragma once

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlUnsupportSelf : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    std::string monitorType() const override { return "UnsupportSelf"; }
    // Such a monitor has no self-calibration results: kDeviceFailure, the record untouched.
    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
};

} // namespace tw::rizazoru::device
