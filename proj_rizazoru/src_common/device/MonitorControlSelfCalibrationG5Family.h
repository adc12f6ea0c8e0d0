// What the G5-generation controllers share: slots, status, target search, cancel and pre-process steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/MonitorControl.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/SelfCalibrationSchedule.h"
#include "utils/NetAgentNamespace.h"

namespace tw::rizazoru::device {

class MonitorControlSelfCalibrationG5Family : public MonitorControl {
public:
    using MonitorControl::MonitorControl;

    int getStandardModeSelfCalibrationStatus(tw::netagent::ResultCode* status, unsigned* selfCalibrationError,
                                             unsigned* agentError) override;
    // With all, an empty slot list answers false: a monitor without targets is never "every slot done".
    bool existsTargetWithIndex(unsigned id, bool all) override;
    // agentError 0, then: done at once, with the agent error 70002, when some target is already applied;
    // else the generation's cancelSteps, a DxErrorException's code the answer.
    int executeCancelProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError) override;

    // Target marks of the remote self-calibration: prepared, applied, cancelled.
    static constexpr std::uint16_t kPreparedTargetID = 61000;
    static constexpr std::uint16_t kAppliedTargetID = 60000;
    static constexpr std::uint16_t kCancelledTargetID = 62000;
    // Result code of a slot that has not calibrated since it was prepared.
    static constexpr std::uint16_t kNotExecutedResult = 0xFFFF;
    // The enable list: one flag per mode slot, the last one the standard mode's.
    static constexpr unsigned kEnableFlagCount = 16;
    static constexpr unsigned kStandardModeFlag = 15;
    // The preset modes that keep self-calibration targets; enable flags 0 to 2 stand for them.
    static constexpr std::array<std::int32_t, 3> kCalibrationPresets = {DXC_PRESET_CAL1, DXC_PRESET_CAL2,
                                                                        DXC_PRESET_CAL3};
    // The settle time after a colour-mode, preset-mode or flavour switch.
    static constexpr double kSwitchPauseMs = 500.0;

protected:
    // One target slot: a preset mode and sub-index, or (preset -1) a self-target index.
    struct TargetSlot {
        std::int32_t preset = -1;
        std::int32_t index = 0;
    };

    // Every target slot of the monitor, in the order the operations visit them; reads the counts it needs.
    virtual std::vector<TargetSlot> targetSlots() = 0;
    // Selects a slot, or none; answers the library's result unchecked.
    virtual std::int32_t selectSlot(const TargetSlot& slot);
    virtual std::int32_t selectNoSlot();
    // Selects no slot unless none is selected already; raises on a failure.
    virtual void leaveNoSlotSelected();
    // Reads the schedule, sets its timing to 0 (none) and writes it back.
    virtual void stopSchedule();

    const char* sn() const { return serial().c_str(); }
    const char* pn() const { return product().c_str(); }
    // The slots (preset, 0 .. subIndices - 1) of the three calibration presets.
    static std::vector<TargetSlot> presetSlots(int subIndices);
    // The library's count, never negative nor past a sane maximum.
    static int saneCount(int count);

    // The selected slot's target and result, read into zero-filled records and written whole; raise on a failure.
    DxCtrlSelfCalibrationTargetV3 readTarget();
    void writeTarget(const DxCtrlSelfCalibrationTargetV3& target);
    DxCtrlSelfCalibrationResultV4 readResult();
    void writeResult(const DxCtrlSelfCalibrationResultV4& result);
    // Blocks for the settle time through the system's one wait.
    void pauseAfterSwitch();

    // A cancel's own steps once no target is applied; raise on a failure, may set agentError.
    virtual void cancelSteps(unsigned* agentError) = 0;
    // Cancel steps. True, with the agent error 70002, when some target is already applied.
    bool cancelRefusedAsApplied(unsigned* agentError);
    // Gives every slot's target the cancel mark (and, with switchOff, the flag 0); a target already so is not written.
    void markTargetsCancelled(const std::vector<TargetSlot>& slots, bool switchOff);
    // Selects no slot, then gives the standard-mode result the code 0 and the local time now as its time.
    void markStandardResultDone();
    // Self-calibration off for every mode, and the schedule's timing 0.
    void switchOffSchedule();

    // Pre-process steps. The selected slot's result cleared to "not run yet", and its time stamped.
    void clearResult();
    void stampResultTime(const DxCtrlSelfCalibrationClockTime& when);
    // The enable list as the monitor keeps it, and written back.
    std::vector<signed char> readEnableFlags();
    void writeEnableFlags(const std::vector<signed char>& flags);
    // The calibration preset (28 to 30) of a "Calibration" entry, or -1 for an entry this generation leaves alone.
    std::int32_t calibrationPresetOf(const tw::ColorModeSettingsObject& entry);
    // Switches to the preset, settles, and resets the 3D LUT when the gains are all 1.
    void resetUnityGainsIn(std::int32_t preset);
    // Selects no slot, clears the standard-mode result and stamps its time.
    void prepareStandardMode(const DxCtrlSelfCalibrationClockTime& when);
    // The end of a preset-mode pre-process: the standard mode prepared and enabled, the flags and the server's
    // schedule (first form) written.
    void finishPresetPreProcess(std::vector<signed char> flags, const DxCtrlSelfCalibrationClockTime& when,
                                const tw::SelfCalibrationSchedule& schedule);
    // One "Calibration" entry of a preset-mode pre-process: its preset, whether its flag goes on, the time to stamp.
    using PresetPreparation = std::function<void(const tw::ColorModeSettingsObject& entry, std::int32_t preset,
                                                 bool enabled, const DxCtrlSelfCalibrationClockTime& when)>;
    // The pre-process of a preset-mode monitor: agentError 0, earlier (when given) first, the alert time off,
    // each "Calibration" entry's enable flag from enabled and its preset prepared by prepare, then
    // finishPresetPreProcess. The monitor ends in its mode, also after a failure.
    int runPresetPreProcess(tw::netagent::data::RemoteCommand::Response* command, unsigned* agentError,
                            const std::function<bool(const tw::ColorModeSettingsObject&)>& enabled,
                            const PresetPreparation& prepare, const std::function<void()>& earlier = {});
    // A post-process: done at once when every slot is applied already, kDeviceFailure without a command, else
    // the steps on the command's configuration, a failure logged.
    int runPostProcess(tw::netagent::data::RemoteCommand::Response* command,
                       const std::function<void(const tw::MonitorConfiguration&)>& steps);
    // Runs an operation's steps: a DxErrorException's code is the answer, logged with failureText (one %?i)
    // when given; with catchAll any other exception answers kDeviceFailure, else it passes.
    int runSteps(const std::function<void()>& steps, const char* failureText = nullptr, bool catchAll = false);
    // "<Monitor> product(serial) <text>" at the error level, text holding one %?i for the code.
    void logFailure(const char* text, int code) const;
};

} // namespace tw::rizazoru::device
