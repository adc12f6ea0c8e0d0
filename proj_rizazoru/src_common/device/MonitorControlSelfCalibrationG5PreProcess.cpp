#include "device/MonitorControlSelfCalibrationG5.h"

#include "device/ColorModeKeeper.h"
#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/ResultCheck.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
                                                       unsigned* agentError)
{
    if (agentError)
        *agentError = 0;
    // Outlives the failure handling: the monitor ends in its mode also after a failure.
    ColorModeKeeper keeper(this);
    return runSteps(
        [&] {
            if (!command)
                TW_DX_CHECK(kDeviceFailure);
            const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
            const DxCtrlSelfCalibrationClockTime when =
                tw::netagent::GetSelfCalClockTimeFromDateTime(command->ForceExecutionDate.value);
            // An earlier preparation that already ran is reported; the new one goes ahead anyway.
            if (existsTargetWithIndex(kPreparedTargetID, false)) {
                TW_DX_CHECK(selectNoSlot());
                if (readResult().error == 0 && agentError)
                    *agentError = tw::netagent::AgentErrorPreProcessRefused;
            }
            TW_DX_CHECK(DxCtrlSetCalibrationAlertTime(sn(), pn(), 0));
            std::vector<signed char> flags = readEnableFlags();

            for (const tw::ColorModeSettingsObject& entry : configuration.ColorModeSettings.value.items.value) {
                const std::int32_t preset = calibrationPresetOf(entry);
                if (preset == -1)
                    continue;
                const bool available = entry.Availability.value != 0;
                flags[static_cast<std::size_t>(preset - kCalibrationPresets.front())] = available ? 1 : 0;
                TW_DX_CHECK(selectSlot({preset, 0}));
                DxCtrlSelfCalibrationTargetV3 target = readTarget();
                if (available) {
                    // This generation's flag stays as the conversion leaves it.
                    target = TargetV3WithTargetSetting(entry.TargetSetting.value);
                    resetUnityGainsIn(preset);
                }
                target.targetID = kPreparedTargetID;
                clearResult();
                writeTarget(target);
                if (available)
                    stampResultTime(when);
            }
            finishPresetPreProcess(flags, when, configuration.SelfCalibrationSchedule.value);
        },
        "Failed to execute pre process %?i.", true);
}

} // namespace tw::rizazoru::device
