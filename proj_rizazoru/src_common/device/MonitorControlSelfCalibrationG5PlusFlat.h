// The controller of a G5 self-calibration monitor with numbered colour modes.
#pragma once

#include "device/MonitorControlSelfCalibrationG5Family.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

// Overrides the family's slot selection because targets here are chosen by index alone, without a
// preset.
class MonitorControlSelfCalibrationG5PlusFlat : public MonitorControlSelfCalibrationG5Family {
public:
    using MonitorControlSelfCalibrationG5Family::MonitorControlSelfCalibrationG5Family;

    std::string monitorType() const override { return "SelfCalibrationG5PlusFlat"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    // Marks targets prepared, the state executePostProcess looks for. agentError may be null.
    int executePreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    // Adds entries to result without clearing it, and returns success even when a target is not
    // applied; agentError then carries that news.
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;

protected:
    // Self-target indices 0 to DxCtrlGetSelfTargetCount - 1.
    std::vector<TargetSlot> targetSlots() override;
    void cancelSteps(unsigned* agentError) override;
    // Reads slot.index only; the selection stays in force until the next select call.
    std::int32_t selectSlot(const TargetSlot& slot) override;
    std::int32_t selectNoSlot() override;
    void leaveNoSlotSelected() override;
    // Clears the schedule's timing and leaves its other fields as read.
    void stopSchedule() override;
};

} // namespace tw::rizazoru::device
