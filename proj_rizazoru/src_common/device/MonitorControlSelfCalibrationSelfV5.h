// The controller of a monitor with fifth-generation self-calibration: prepare, apply, cancel and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/MonitorControl.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationSelfV5 : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    // Colour-mode targets the enable table covers; entry kStandardEnable is the standard-mode target.
    static constexpr unsigned kColourTargets = 10;
    static constexpr unsigned kStandardEnable = 10;
    static constexpr unsigned kEnableEntries = 11;
    // Target markers of the remote procedure.
    static constexpr unsigned kPreparedID = 61000;
    static constexpr unsigned kAppliedID = 60000;
    static constexpr unsigned kCancelledID = 62000;
    // The result error of a target that has not run since it was prepared.
    static constexpr std::uint32_t kNotExecuted = 0xFFFFFFFFu;
    static constexpr std::int32_t kStandardTarget = -1;
    // The pause after a colour-mode, preset-mode or flavour switch.
    static constexpr double kSwitchWaitMs = 500;

    std::string monitorType() const override { return "SelfCalibrationSelfV5"; }

    int getSelfCalibrationResultData(tw::netagent::data::SelfCalibrationResult& result) override;
    int executePreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int executePostProcess(tw::netagent::data::RemoteCommand::Response* command) override;
    int executeCancelProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;
    int getSelfCalibrationStatus(tw::netagent::ResultCode* status, unsigned* selfCalibrationError,
                                 unsigned* agentError) override;
    int getCalibrationModeResult(tw::MonitorConfiguration& configuration, tw::CorrelationInfo& correlation,
                                 tw::CalibrationModeResult& result, unsigned* agentError) override;
    bool existsTargetWithIndex(unsigned id, bool all) override;

private:
    const char* s() const { return serial().c_str(); }
    const char* p() const { return product().c_str(); }

    // The monitor's target count, never negative nor past a sane maximum.
    int targetCount();
    // The enable mask as an 11-entry table, and written back from one.
    std::vector<signed char> readEnableTable();
    void writeEnableTable(const std::vector<signed char>& table);
    // The target, result and result setting of the selected slot; raises kDeviceFailure when the
    // library hands out none.
    DxCtrlSelfCalTargetV5 currentTarget();
    DxCtrlSelfCalResultV5 currentResult();
    DxCtrlSelfCalResultSettingV5 currentResultSetting();
    std::uint16_t targetID(DxCtrlSelfCalTargetV5 target);
    // A new result object marked not executed yet, stored in the selected slot.
    void storeNotExecutedResult();
    // The pairing of N targets: target i pairs with colour mode i below M, the rest unpaired.
    void writeDefaultPairing();
    // Refuses, before any write, a command whose colour-mode entries index past the tables.
    void checkEntryIndices(const tw::MonitorConfiguration& configuration, std::size_t skipRowLength) const;
};

} // namespace tw::rizazoru::device
