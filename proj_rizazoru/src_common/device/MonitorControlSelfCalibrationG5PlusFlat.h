// The controller of a G5 self-calibration monitor with numbered colour modes.
#pragma once

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5PlusFlat : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    std::string monitorType() const override { return "SelfCalibrationG5PlusFlat"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;
};

} // namespace tw::rizazoru::device
