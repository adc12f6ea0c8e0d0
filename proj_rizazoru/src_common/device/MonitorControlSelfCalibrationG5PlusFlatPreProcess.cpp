/*
 * Prepares the monitor for a self-calibration run from the server's colour-mode settings. It
 * checks each entry's index, clears the pairing, rewrites the targets, and then sets the standard
 * mode, the enable flags and the schedule. Each target is selected before it is read or written,
 * since those calls act on the monitor's current selection. Targets are left in the prepared
 * state, which the post-process later turns into applied.
 */
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"

#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/ResultCheck.h"
#include "utils/DateTimeText.h"

namespace tw::rizazoru::device {
namespace {

constexpr std::uint32_t kUnpaired = 0xFFFFFFFFu;

} // namespace

int MonitorControlSelfCalibrationG5PlusFlat::executePreProcess(tw::netagent::data::RemoteCommand::Response* command,
                                                               unsigned* agentError)
{
    // Cleared before the steps start, so an earlier value does not survive a failure.
    if (agentError)
        *agentError = 0;
    return runSteps(
        [&] {
            // Checked inside the steps, so a null command takes the same error path as a failing
            // library call.
            if (!command)
                TW_DX_CHECK(kDeviceFailure);
            const tw::MonitorConfiguration& configuration = command->MonitorConfiguration.value;
            const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
            // Without a readable date the command's own construction time stands.
            const DxCtrlSelfCalibrationClockTime when =
                tw::netagent::GetSelfCalClockTimeFromDateTime(command->ForceExecutionDate.value);
            const int modes = saneCount(DxCtrlGetModeCount(sn(), pn()));
            const int targets = static_cast<int>(targetSlots().size());
            // An Index past the targets names no slot (a large one would even wrap to "none", the standard
            // mode): refuse the command before anything is written.
            for (const tw::ColorModeSettingsObject& entry : entries)
                if (entry.Index.value >= static_cast<unsigned>(targets))
                    TW_DX_CHECK(kDeviceOutOfRange);

            std::vector<std::uint32_t> unpaired(static_cast<std::size_t>(targets), kUnpaired);
            TW_DX_CHECK(DxCtrlSetSelfTargetPairing(sn(), pn(), unpaired.data(), targets));

            for (const tw::ColorModeSettingsObject& entry : entries) {
                // An entry with a target setting but Availability 0 counts as not served: its
                // stored target is kept and made inactive.
                const bool server = entry.TargetSetting.present && entry.Availability.value != 0;
                TW_DX_CHECK(selectSlot({-1, static_cast<std::int32_t>(entry.Index.value)}));
                DxCtrlSelfCalibrationTargetV3 target =
                    server ? TargetV3WithTargetSetting(entry.TargetSetting.value) : readTarget();
                target.active = server ? 1 : 0;
                // Inactive targets are marked prepared too, so the post-process can tell slots
                // handled by this command from others.
                target.targetID = kPreparedTargetID;
                // The old result goes before the new target is written; the selection made above
                // decides which slot is cleared.
                clearResult();
                writeTarget(target);
                if (server)
                    stampResultTime(when);
            }
            // Slots that no colour mode owns are switched off; their results stay.
            for (std::int32_t i = modes; i < targets; ++i) {
                // With four modes and six targets this selects 4 and 5; with no surplus targets
                // the loop does not run.
                TW_DX_CHECK(selectSlot({-1, i}));
                DxCtrlSelfCalibrationTargetV3 target = readTarget();
                target.active = 0;
                target.targetID = kPreparedTargetID;
                writeTarget(target);
            }
            prepareStandardMode(when);
            // Only the standard mode: every colour mode's flag goes off.
            std::vector<signed char> flags(kEnableFlagCount, 0);
            // The list starts as all zeros, so this is the one flag left on.
            flags[kStandardModeFlag] = 1;
            writeEnableFlags(flags);
            DxCtrlSelfCalibrationScheduleV2 schedule{};
            TW_DX_CHECK(ScheduleWithSelfCalibrationScheduleV2(configuration.SelfCalibrationSchedule.value, schedule));
            TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(sn(), pn(), schedule));
        },
        "Failed to execute pre process %?i.", true);
}

} // namespace tw::rizazoru::device
