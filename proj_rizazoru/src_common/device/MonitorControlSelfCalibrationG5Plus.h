// The controller of a G5 self-calibration monitor with several self indices and no numbered colour modes.
#pragma once

#include "device/MonitorControlSelfCalibrationG5Family.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5Plus : public MonitorControlSelfCalibrationG5Family {
public:
    using MonitorControlSelfCalibrationG5Family::MonitorControlSelfCalibrationG5Family;

    std::string monitorType() const override { return "SelfCalibrationG5Plus"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int executePreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;

    // The sub-index that receives the server's target.
    static constexpr std::int32_t kServerTargetSubIndex = 1;

protected:
    // Sub-indices 0 to DxCtrlGetSelfIndexCount - 1 of each calibration preset, the count read once.
    std::vector<TargetSlot> targetSlots() override;
    void cancelSteps(unsigned* agentError) override;
};

} // namespace tw::rizazoru::device
