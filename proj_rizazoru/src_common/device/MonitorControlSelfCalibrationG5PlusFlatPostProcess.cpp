// The G5PlusFlat post-process: the server's colour-mode settings and the calibrated results applied to the monitor.
#include <vector>

#include "device/CodeTables.h"
#include "device/ColorModeKeeper.h"
#include "device/DeviceResultCodes.h"
#include "device/G5PostProcessSteps.h"
#include "device/LibraryRecords.h"
#include "device/MonitorControlSelfCalibrationG5PlusFlat.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {
namespace {

constexpr std::uint32_t kUnpaired = 0xFFFFFFFFu;
constexpr std::uint32_t kGammaLStar = 240;
constexpr const char* kCalibrationType = "Calibration";
// The gamut whose XYZ format a standard mode keeps.
constexpr const char* kKeepsXYZFormat = "DCI";

bool isCalibration(const tw::ColorModeSettingsObject& entry) { return entry.Type.value == kCalibrationType; }

} // namespace

// Works in two passes. The first settles names, flavours and target states, then the pairing is
// written, and the second loads results or parameters into each colour mode. The second pass
// relies on the applied state set by the first.
int MonitorControlSelfCalibrationG5PlusFlat::executePostProcess(tw::netagent::data::RemoteCommand::Response* command)
{
    // Every slot already applied: a repeated command changes nothing.
    return runPostProcess(command, [&](const tw::MonitorConfiguration& configuration) {
        const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
        ColorModeKeeper keeper(this);
        G5PostProcessLists lists = ReadG5PostProcessLists(*this);
        // A schedule that does not fit is refused before anything is written.
        DxCtrlSelfCalibrationScheduleV2 schedule{};
        // The converted schedule is only held here; it is written by the callback given to the
        // finishing step.
        TW_DX_CHECK(ScheduleWithSelfCalibrationScheduleV2(configuration.SelfCalibrationSchedule.value, schedule));
        const int slots = saneCount(DxCtrlGetSelfTargetCount(sn(), pn()));
        const int modes = saneCount(DxCtrlGetModeCount(sn(), pn()));
        // With six slots and four modes the pairing becomes 0, 1, 2, 3, unpaired, unpaired. With
        // more modes than slots, the extra modes get no pairing.
        std::vector<std::uint32_t> pairing(static_cast<std::size_t>(slots), kUnpaired);
        for (int i = 0; i < slots && i < modes; ++i)
            pairing[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i);
        bool unfitting = false;

        // Targets, names and flavours.
        for (std::size_t n = 0; n < entries.size(); ++n) {
            const tw::ColorModeSettingsObject& entry = entries[n];
            // An entry that does not fit is remembered and passed over, so the others are still
            // applied. The check also comes before index is used to subscript the lists.
            if (!FitsG5PostProcessLists(entry, lists)) {
                unfitting = true;
                continue;
            }
            const unsigned index = entry.Index.value;
            const bool available = entry.Availability.value != 0;
            // The flavour calls below take no mode index, so the colour mode has to be switched
            // first.
            TW_DX_CHECK(setColorModeIndex(index));
            pauseAfterSwitch();
            TW_DX_CHECK(switchOffGamutWarning(serial(), product()));
            std::int32_t flavour = 0;
            TW_DX_CHECK(DxCtrlGetFlavor(sn(), pn(), &flavour));
            const std::int32_t wanted = isCalibration(entry) ? DXC_FLAVOR_CALIBRATION : DXC_FLAVOR_STANDARD;
            // Writing only on a difference avoids a needless switch and its pause.
            if (flavour != wanted) {
                TW_DX_CHECK(DxCtrlSetFlavor(sn(), pn(), wanted));
                pauseAfterSwitch();
            }
            lists.skip[index] = available ? 0 : 1;
            TW_DX_CHECK(setColorModeName(entry.Name.value, index));
            // Colour mode and self target are separate selections; readTarget and writeTarget
            // follow this one.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(sn(), pn(), static_cast<std::int32_t>(index)));
            DxCtrlSelfCalibrationTargetV3 target = readTarget();
            // Taken before targetID is changed below, since both the enable flag and the new state
            // depend on the value the pre-process left.
            const bool prepared = target.targetID == kPreparedTargetID;
            // A calibration mode is enabled only if its target was prepared and the entry is
            // available. A standard mode needs availability alone: an available entry with an
            // unprepared target gives 0 for calibration and 1 for standard.
            if (isCalibration(entry))
                lists.enable[index] = prepared && available ? 1 : 0;
            else
                lists.enable[index] = available ? 1 : 0;
            // A prepared target becomes applied and keeps its active flag, which the second pass
            // tests. A target in another state is made inactive and keeps its ID.
            if (prepared)
                target.targetID = kAppliedTargetID;
            else
                target.active = 0;
            writeTarget(target);
        }
        // Slots without a colour mode.
        for (int slot = modes; slot < slots; ++slot) {
            // With four modes and six slots this visits 4 and 5. No colour mode is switched, as
            // none belongs to them.
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(sn(), pn(), slot));
            DxCtrlSelfCalibrationTargetV3 target = readTarget();
            // The enable list may be shorter than the slot count, so the bound is checked before
            // writing.
            if (static_cast<std::size_t>(slot) < lists.enable.size())
                lists.enable[static_cast<std::size_t>(slot)] = 0;
            if (target.targetID == kPreparedTargetID)
                target.targetID = kAppliedTargetID;
            else
                target.active = 0;
            writeTarget(target);
        }
        // Written after every target has its new state and before the second pass reads the
        // results.
        TW_DX_CHECK(DxCtrlSetSelfTargetPairing(sn(), pn(), pairing.data(), slots));

        // Results of the calibration modes, parameters of the standard modes.
        for (std::size_t n = 0; n < entries.size(); ++n) {
            const tw::ColorModeSettingsObject& entry = entries[n];
            if (!FitsG5PostProcessLists(entry, lists))
                continue;
            const unsigned index = entry.Index.value;
            // The first pass ended on another mode and target, so both selections are made again
            // for each entry.
            TW_DX_CHECK(setColorModeIndex(index));
            pauseAfterSwitch();
            SwitchOffSecondMediaEmulation(sn(), pn());
            TW_DX_CHECK(DxCtrlSetSelfTargetIndex(sn(), pn(), static_cast<std::int32_t>(index)));
            if (!isCalibration(entry)) {
                if (entry.ParameterSetting.present) {
                    tw::ParameterSetting setting = entry.ParameterSetting.value;
                    TW_DX_CHECK(setParameterSetting(setting, false));
                }
                // Format 0 is set for gamuts other than DCI where the monitor supports the
                // setting. The return value is not checked, so a refusal does not end the pass.
                if (entry.ParameterSetting.value.Gamut.value.Fixed != kKeepsXYZFormat &&
                    DxCtrlSupportedXYZFormat(sn(), pn()))
                    DxCtrlSetXYZFormat(sn(), pn(), 0);
            } else {
                const DxCtrlSelfCalibrationTargetV3 target = readTarget();
                // The pre-process leaves active at 1 only for an available entry with a server
                // target, so a mode without one gets no calibrated parameters here but is still
                // saved.
                if (target.targetID == kAppliedTargetID && target.active != 0 && entry.Availability.value != 0) {
                    DxCtrlSelfCalibrationResultSetting setting{};
                    TW_DX_CHECK(DxCtrlGetSelfCalibrationResultSetting(sn(), pn(), &setting));
                    TW_DX_CHECK(setMonitorParameter(setting));
                    const DxCtrlSelfCalibrationResultV4 result = readResult();
                    // L* has no single exponent, so its curve is built from the measured white and
                    // black luminance instead of a gamma value.
                    if (result.targetGammaIndex == kGammaLStar) {
                        TW_DX_CHECK(setGammaWithLUTLstar(result.white.Y, result.black.Y));
                    } else {
                        // An enumeration outside the table names no curve: none is written.
                        const double gamma = GammaFromSelfCalibrationGammaEnum(result.targetGammaIndex);
                        if (gamma != 0.0)
                            TW_DX_CHECK(setGammaWithLUT(gamma));
                    }
                    ResetSixColours(sn(), pn(), true);
                }
                TW_DX_CHECK(DxCtrlSave(sn(), pn(), 0));
            }
            TW_DX_CHECK(DxCtrlSave(sn(), pn(), 1));
        }

        // The schedule is captured by reference and written when the finishing step runs this
        // callback.
        FinishG5PostProcess(*this, keeper, lists, configuration,
                            [&] { TW_DX_CHECK(DxCtrlSetSelfCalibrationScheduleV2(sn(), pn(), schedule)); });
        // Raised last, so the fitting entries and the schedule are already in place when the
        // command reports an index or entry that did not fit.
        if (unfitting)
            TW_DX_CHECK(kDeviceOutOfRange);
    });
}

} // namespace tw::rizazoru::device
