/*
 * Prepares each calibration preset for a run by giving the server's target to one sub-index and
 * switching the others off. The shared preset routine supplies the entries; the first callback
 * decides whether an entry carries a usable server target, and the second rewrites the
 * sub-indices. Each slot is selected before it is read, written or stamped.
 */
#include "device/MonitorControlSelfCalibrationG5Plus.h"

#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {

int MonitorControlSelfCalibrationG5Plus::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
                                                           unsigned* agentError)
{
    return runPresetPreProcess(
        command, agentError,
        [](const tw::ColorModeSettingsObject& entry) {
            return entry.TargetSetting.present && entry.Availability.value != 0;
        },
        [&](const tw::ColorModeSettingsObject& entry, std::int32_t preset, bool server,
            const DxCtrlSelfCalibrationClockTime& when) {
            const int subIndices = saneCount(DxCtrlGetSelfIndexCount(sn(), pn()));
            for (std::int32_t sub = 0; sub < subIndices; ++sub) {
                TW_DX_CHECK(selectSlot({preset, sub}));
                DxCtrlSelfCalibrationTargetV3 target = readTarget();
                // With three sub-indices and a server target, 1 becomes active while 0 and 2 keep
                // their values but go inactive.
                const bool serverSlot = server && sub == kServerTargetSubIndex;
                if (serverSlot) {
                    target = TargetV3WithTargetSetting(entry.TargetSetting.value);
                    // An emulating monitor keeps its preset and its 3D LUT.
                    if (DxCtrlSupportedMediaEmu(sn(), pn()) == 0)
                        resetUnityGainsIn(preset);
                }
                target.active = serverSlot ? 1 : 0;
                // Set on every sub-index, active or not; the post-process tests this state on
                // sub-index 1.
                target.targetID = kPreparedTargetID;
                writeTarget(target);
                if (serverSlot)
                    stampResultTime(when);
            }
        });
}

} // namespace tw::rizazoru::device
