/*
 * Prepares preset slots for a remote calibration by giving runPresetPreProcess three callbacks: a
 * test for available entries, the preparation of one slot, and a look for an earlier preparation.
 * A prepared slot gets a target marked kPreparedTargetID and a cleared result, and
 * executePostProcess later applies only slots that carry this marker. Slot reads and writes act on
 * the current selection, so selecting comes first.
 */
#include "device/MonitorControlSelfCalibrationG5.h"

#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
                                                       unsigned* agentError)
{
    return runPresetPreProcess(
        command, agentError, [](const tw::ColorModeSettingsObject& entry) { return entry.Availability.value != 0; },
        [&](const tw::ColorModeSettingsObject& entry, std::int32_t preset, bool available,
            const DxCtrlSelfCalibrationClockTime& when) {
            TW_DX_CHECK(selectSlot({preset, 0}));
            DxCtrlSelfCalibrationTargetV3 target = readTarget();
            if (available) {
                // This generation's flag stays as the conversion leaves it.
                target = TargetV3WithTargetSetting(entry.TargetSetting.value);
                // Gains are reset only where a new target comes in; an unavailable preset keeps
                // its gains and its target's settings.
                resetUnityGainsIn(preset);
            }
            // The marker is set after the conversion, which replaces the whole target and would
            // otherwise overwrite it.
            target.targetID = kPreparedTargetID;
            clearResult();
            writeTarget(target);
            if (available)
                stampResultTime(when);
        },
        [&] {
            // An earlier preparation that already ran is reported; the new one goes ahead anyway.
            if (existsTargetWithIndex(kPreparedTargetID, false)) {
                // readResult takes no slot, so the selection is changed before the error is read.
                TW_DX_CHECK(selectNoSlot());
                if (readResult().error == 0 && agentError)
                    *agentError = tw::netagent::AgentErrorPreProcessRefused;
            }
        });
}

} // namespace tw::rizazoru::device
