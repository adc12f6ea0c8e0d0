// The controller of a G5 self-calibration monitor with one self index and no numbered colour modes.
#pragma once

#include "device/MonitorControlSelfCalibrationG5Family.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5 : public MonitorControlSelfCalibrationG5Family {
public:
    using MonitorControlSelfCalibrationG5Family::MonitorControlSelfCalibrationG5Family;

    std::string monitorType() const override { return "SelfCalibrationG5"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int executePreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;

    // The X, Y, Z of the result's white, red, green and blue from their chromaticities and the white luminance,
    // in place; 0, or a failure code when they cannot be computed.
    int calclateSelfCalibrationResultXYZ(DxCtrlSelfCalibrationResultV4& result);

protected:
    std::vector<TargetSlot> targetSlots() override;
    void cancelSteps(unsigned* agentError) override;
};

} // namespace tw::rizazoru::device
