#include "device/MonitorControlSelfCalibrationG5Plus.h"

#include "device/ColorModeKeeper.h"
#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/ResultCheck.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5Plus::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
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
            TW_DX_CHECK(DxCtrlSetCalibrationAlertTime(sn(), pn(), 0));
            std::vector<signed char> flags = readEnableFlags();

            for (const tw::ColorModeSettingsObject& entry : configuration.ColorModeSettings.value.items.value) {
                const std::int32_t preset = calibrationPresetOf(entry);
                if (preset == -1)
                    continue;
                const bool server = entry.TargetSetting.present && entry.Availability.value != 0;
                flags[static_cast<std::size_t>(preset - kCalibrationPresets.front())] = server ? 1 : 0;
                const int subIndices = saneCount(DxCtrlGetSelfIndexCount(sn(), pn()));
                for (std::int32_t sub = 0; sub < subIndices; ++sub) {
                    TW_DX_CHECK(selectSlot({preset, sub}));
                    DxCtrlSelfCalibrationTargetV3 target = readTarget();
                    const bool serverSlot = server && sub == kServerTargetSubIndex;
                    if (serverSlot) {
                        target = TargetV3WithTargetSetting(entry.TargetSetting.value);
                        // An emulating monitor keeps its preset and its 3D LUT.
                        if (DxCtrlSupportedMediaEmu(sn(), pn()) == 0)
                            resetUnityGainsIn(preset);
                    }
                    target.active = serverSlot ? 1 : 0;
                    target.targetID = kPreparedTargetID;
                    writeTarget(target);
                    if (serverSlot)
                        stampResultTime(when);
                }
            }
            finishPresetPreProcess(flags, when, configuration.SelfCalibrationSchedule.value);
        },
        "Failed to execute pre process %?i.", true);
}

} // namespace tw::rizazoru::device
