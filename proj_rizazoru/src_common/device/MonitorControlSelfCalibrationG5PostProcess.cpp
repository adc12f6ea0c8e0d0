// The G5 post-process: the server's settings written and each calibrated target marked as applied.
#include "device/DeviceResultCodes.h"
#include "device/G5PostProcessSteps.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5::executePostProcess(tw::netagent::data::RemoteCommand::Response* command)
{
    // The configuration is handed in by runPostProcess, and the inner callback handles one preset.
    // Its early return therefore ends the work on that preset alone.
    return runPostProcess(command, [&](const tw::MonitorConfiguration& configuration) {
        RunPresetModePostProcess(*this, configuration,
                                 [&](const tw::ColorModeSettingsObject&, DxCtrlPresetMode preset, G5PostProcessLists&) {
                                     // The slot must be selected first, because readTarget takes
                                     // no argument and reads the current selection.
                                     TW_DX_CHECK(DxCtrlSetSelfIndex(sn(), pn(), preset, 0));
                                     DxCtrlSelfCalibrationTargetV3 target = readTarget();
                                     // A target without the prepared marker is left as it is, with
                                     // no preset switch, pause or write.
                                     if (target.targetID != kPreparedTargetID)
                                         return;
                                     TW_DX_CHECK(DxCtrlSetPresetMode(sn(), pn(), preset));
                                     pauseAfterSwitch();
                                     // The marker changes only after the preset switch has
                                     // succeeded, so a failed switch leaves the target marked as
                                     // prepared.
                                     target.targetID = kAppliedTargetID;
                                     writeTarget(target);
                                     ResetSixColours(sn(), pn(), false);
                                 });
    });
}

} // namespace tw::rizazoru::device
