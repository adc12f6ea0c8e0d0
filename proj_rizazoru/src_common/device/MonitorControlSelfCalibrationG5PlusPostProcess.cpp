// The G5Plus post-process: the calibrated target of sub-index 1 moved with its result to sub-index 0 and applied.
#include "device/CodeTables.h"
#include "device/DeviceResultCodes.h"
#include "device/G5PostProcessSteps.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

// For each preset, the state of sub-index 1 picks one of three paths: entry unavailable,
// calibrated target ready to apply, or nothing prepared.
int MonitorControlSelfCalibrationG5Plus::executePostProcess(tw::netagent::data::RemoteCommand::Response* command)
{
    return runPostProcess(command, [&](const tw::MonitorConfiguration& configuration) {
        // Every sub-index the monitor has, as the cancel visits them, so a repeat finds them all applied.
        const int subIndices = saneCount(DxCtrlGetSelfIndexCount(sn(), pn()));
        // Reads and writes of targets, results and times act on the sub-index selected here, so
        // each block below selects first.
        auto selectSub = [&](DxCtrlPresetMode preset, int sub) {
            TW_DX_CHECK(DxCtrlSetSelfIndex(sn(), pn(), preset, sub));
        };
        RunPresetModePostProcess(
            *this, configuration,
            [&](const tw::ColorModeSettingsObject& entry, DxCtrlPresetMode preset, G5PostProcessLists& lists) {
                // Turns the preset into a position in the enable list: DXC_PRESET_CAL1 gives 0,
                // and a preset number two higher gives 2.
                const std::size_t flag = static_cast<std::size_t>(preset.number - DXC_PRESET_CAL1);
                selectSub(preset, 1);
                // Read before any target changes, because the branches below would alter the state
                // being tested.
                const DxCtrlSelfCalibrationTargetV3 calibrated = readTarget();
                TW_DX_CHECK(DxCtrlSetPresetMode(sn(), pn(), preset));
                pauseAfterSwitch();
                SwitchOffSecondMediaEmulation(sn(), pn());
                if (entry.Availability.value == 0) {
                    lists.enable[flag] = 0;
                    for (int sub = 0; sub < subIndices; ++sub) {
                        selectSub(preset, sub);
                        DxCtrlSelfCalibrationTargetV3 target = readTarget();
                        // A prepared target becomes applied with its active flag as the
                        // pre-process left it, which is 0 for an unavailable entry. Other targets
                        // are made inactive.
                        if (target.targetID == kPreparedTargetID)
                            target.targetID = kAppliedTargetID;
                        else
                            target.active = 0;
                        writeTarget(target);
                    }
                } else if (calibrated.targetID == kPreparedTargetID) {
                    lists.enable[flag] = 1;
                    selectSub(preset, 1);
                    DxCtrlSelfCalibrationTargetV3 target = readTarget();
                    // Result, settings, time and execution time are all collected while sub-index
                    // 1 is selected; after the move to 0 the same calls would reach the other
                    // slot.
                    const DxCtrlSelfCalibrationResultV4 result = readResult();
                    DxCtrlSelfCalibrationResultSetting setting{};
                    TW_DX_CHECK(DxCtrlGetSelfCalibrationResultSetting(sn(), pn(), &setting));
                    DxCtrlSelfCalibrationClockTime time{};
                    TW_DX_CHECK(DxCtrlGetSelfCalibrationResultTime(sn(), pn(), &time));
                    unsigned executionTime = 0;
                    TW_DX_CHECK(DxCtrlGetCalibrationExecutionTime(sn(), pn(), &executionTime));
                    // Sub-index 1 is retired before 0 is made active, so the moved target is not
                    // active in both. From 0 inactive and 1 active, the pair ends as 0 active and
                    // 1 inactive, both applied.
                    target.active = 0;
                    target.targetID = kAppliedTargetID;
                    writeTarget(target);
                    selectSub(preset, 0);
                    writeResult(result);
                    TW_DX_CHECK(DxCtrlSetSelfCalibrationResultSetting(sn(), pn(), setting));
                    TW_DX_CHECK(DxCtrlSetSelfCalibrationResultTime(sn(), pn(), time));
                    TW_DX_CHECK(DxCtrlSetCalibrationExecutionTime(sn(), pn(), executionTime));
                    // The same record is reused, so sub-index 0 gets the applied ID along with the
                    // target values.
                    target.active = 1;
                    writeTarget(target);
                    // The remaining sub-indices change only their ID, so no slot is left prepared.
                    // With two sub-indices the loop does not run.
                    for (int sub = 2; sub < subIndices; ++sub) {
                        selectSub(preset, sub);
                        DxCtrlSelfCalibrationTargetV3 other = readTarget();
                        other.targetID = kAppliedTargetID;
                        writeTarget(other);
                    }
                    // The settings read from sub-index 1 now go to the preset selected above,
                    // followed by gamma and the six colours.
                    TW_DX_CHECK(setMonitorParameter(setting));
                    // An enumeration outside the table names no curve: none is written.
                    const double gamma = GammaFromSelfCalibrationGammaEnum(result.targetGammaIndex);
                    if (gamma != 0.0)
                        TW_DX_CHECK(setGammaWithLUT(gamma));
                    ResetSixColours(sn(), pn(), false);
                } else {
                    // Sub-index 1 holds no prepared target, so there is no result to move. The
                    // targets are switched off but keep their IDs.
                    lists.enable[flag] = 0;
                    for (int sub = 0; sub < subIndices; ++sub) {
                        selectSub(preset, sub);
                        DxCtrlSelfCalibrationTargetV3 target = readTarget();
                        target.active = 0;
                        writeTarget(target);
                    }
                }
            });
    });
}

} // namespace tw::rizazoru::device
