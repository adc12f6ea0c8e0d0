/*
 * Serves monitors that address self-correction targets by colour-mode index, with one special
 * index for the standard mode. Applying entries checks all indices first, then sets flavour, name
 * and target per entry, switches off surplus targets, writes the pairing and finally applies
 * parameter settings in a second pass. The selected colour mode and the selected target are
 * separate device states, and each must be set before the calls that rely on it.
 */
#include "device/MonitorControlSelfCorrectionG5PlusFlat.h"

#include "device/DeviceResultCodes.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {
namespace {

constexpr const char* kCalibrationType = "Calibration";

bool isCalibration(const tw::ColorModeSettingsObject& entry) { return entry.Type.value == kCalibrationType; }

} // namespace

unsigned MonitorControlSelfCorrectionG5PlusFlat::modeCount()
{
    // A negative count becomes 0 here; cast directly, it would turn into a huge unsigned loop
    // bound.
    const int count = DxCtrlGetModeCount(sn(), pn());
    return count > 0 ? static_cast<unsigned>(count) : 0;
}

std::int32_t MonitorControlSelfCorrectionG5PlusFlat::selectTarget(std::uint32_t index)
{
    // The standard-mode value 0xFFFFFFFF reaches the device as -1 after this cast.
    return DxCtrlSetSelfTargetIndex(sn(), pn(), static_cast<std::int32_t>(index));
}

std::vector<MonitorControlSelfCorrection::ResultSlot> MonitorControlSelfCorrectionG5PlusFlat::resultSlots()
{
    std::vector<ResultSlot> slots;
    const unsigned n = modeCount();
    // With three modes the slots are 0, 1, 2 and then the standard mode. The index 0 in that last
    // slot is a filler, since standard items report no index.
    for (unsigned index = 0; index < n; ++index)
        slots.push_back({false, index, [this, index] { return selectTarget(index); }});
    slots.push_back({true, 0, [this] { return selectTarget(kStandardModeTarget); }});
    return slots;
}

void MonitorControlSelfCorrectionG5PlusFlat::applyEntries(const tw::MonitorConfiguration& configuration,
                                                          PostProcessWork& work)
{
    const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
    const int targetCount = DxCtrlGetSelfTargetCount(sn(), pn());
    const unsigned n = modeCount();
    // Every index below goes into the enable list or the skip row: refuse before the first write.
    if (targetCount < 0 || static_cast<unsigned>(targetCount) > work.enable.size())
        TW_DX_CHECK(kDeviceOutOfRange);
    for (const tw::ColorModeSettingsObject& entry : entries) {
        if (entry.Index.value >= work.enable.size() || entry.Index.value >= work.skipRow.size())
            TW_DX_CHECK(kDeviceOutOfRange);
    }
    const unsigned targets = static_cast<unsigned>(targetCount);
    // Targets beyond the colour modes are paired with the standard mode: five targets and three
    // modes give 0, 1, 2, standard, standard.
    std::vector<std::uint32_t> pairing(targets);
    for (unsigned i = 0; i < targets; ++i)
        pairing[i] = i < n ? i : kStandardModeTarget;

    for (const tw::ColorModeSettingsObject& entry : entries) {
        const unsigned index = entry.Index.value;
        // The flavour calls carry no index, so the mode must be switched and settled before they
        // run. The flavour is written only if it differs, which spares a second 500 ms wait.
        TW_DX_CHECK(setColorModeIndex(index));
        pauseAfterSwitch();
        std::int32_t flavour = 0;
        TW_DX_CHECK(DxCtrlGetFlavor(sn(), pn(), &flavour));
        const std::int32_t wanted = isCalibration(entry) ? kCalibrationFlavour : kStandardFlavour;
        if (flavour != wanted) {
            TW_DX_CHECK(DxCtrlSetFlavor(sn(), pn(), wanted));
            pauseAfterSwitch();
        }
        work.skipRow[index] = entry.Availability.value == 0 ? 1 : 0;
        TW_DX_CHECK(setColorModeName(entry.Name.value, index));
        TW_DX_CHECK(selectTarget(index));
        // An available calibration entry gets skip 0 and enable 0, an available entry of another
        // type skip 0 and enable 1. An unavailable one gets skip 1 and enable 0.
        work.enable[index] = isCalibration(entry) ? 0 : (entry.Availability.value != 0 ? 1 : 0);
        markTargetApplied();
    }
    // Targets without a colour mode are switched off.
    for (unsigned i = n; i < targets; ++i) {
        // With three modes and five targets this handles 3 and 4. The earlier check of the target
        // count keeps i inside the enable list.
        TW_DX_CHECK(selectTarget(i));
        work.enable[i] = 0;
        markTargetApplied();
    }
    TW_DX_CHECK(DxCtrlSetSelfTargetPairing(sn(), pn(), pairing.data(), static_cast<int>(targets)));

    // Parameter settings wait until the flavours and the pairing are in place. Calibration entries
    // take none, and a save follows only where settings were present.
    for (const tw::ColorModeSettingsObject& entry : entries) {
        if (isCalibration(entry))
            continue;
        TW_DX_CHECK(setColorModeIndex(entry.Index.value));
        pauseAfterSwitch();
        if (entry.ParameterSetting.present) {
            tw::ParameterSetting setting = entry.ParameterSetting.value;
            TW_DX_CHECK(setParameterSetting(setting, false));
            TW_DX_CHECK(DxCtrlSave(sn(), pn(), 1));
        }
    }

    // The standard mode counts its time from the monitor's present usage.
    unsigned hours = 0;
    TW_DX_CHECK(getUsageTimeHours(&hours));
    // The execution time goes to the selected target, so the standard mode is selected first;
    // getSelfCalibrationResultData later reads this value back as its UsageTime.
    TW_DX_CHECK(selectTarget(kStandardModeTarget));
    TW_DX_CHECK(DxCtrlSetCalibrationExecutionTime(sn(), pn(), hours));
}

// Covers every colour mode; standardModeEntry then drops the calibration ones by returning null.
unsigned MonitorControlSelfCorrectionG5PlusFlat::standardModeCount() { return modeCount(); }

const tw::ColorModeSettingsObject*
MonitorControlSelfCorrectionG5PlusFlat::standardModeEntry(const std::vector<tw::ColorModeSettingsObject>& entries,
                                                          unsigned index)
{
    // The target is selected even if no entry is found, and it stays selected for the calls the
    // caller makes next.
    TW_DX_CHECK(selectTarget(index));
    const tw::ColorModeSettingsObject* found = nullptr;
    for (const tw::ColorModeSettingsObject& entry : entries)
        if (entry.Index.value == index)
            found = &entry; // the last one counts
    // Tested after the search, so only the last duplicate decides: if that one is a calibration
    // entry, an earlier standard entry with the same index is not reported.
    if (found != nullptr && isCalibration(*found))
        return nullptr;
    return found;
}

} // namespace tw::rizazoru::device
