/*
 * Serves monitors whose self-correcting colour modes are three fixed presets. Results are read
 * through a preset and self index pair, and entries are applied in two passes, the first resolving
 * and checking every entry and the second writing. The skip row and enable list are changed in
 * memory only; the base class writes them to the monitor once applyEntries returns.
 */
#include "device/MonitorControlSelfCorrectionG5Plus.h"

#include "device/DeviceResultCodes.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {
namespace {

constexpr const char* kCalibrationType = "Calibration";
constexpr int kNoPreset = -1;

bool isCorrectionPreset(int number)
{
    for (int preset : MonitorControlSelfCorrectionG5Plus::kCorrectionPresets)
        if (preset == number)
            return true;
    return false;
}

} // namespace

std::vector<MonitorControlSelfCorrection::ResultSlot> MonitorControlSelfCorrectionG5Plus::resultSlots()
{
    std::vector<ResultSlot> slots;
    for (int number : kCorrectionPresets) {
        const DxCtrlPresetMode preset{number};
        // The preset is captured by value because the selection runs later, after this loop has
        // ended. Results are read at self index 0, although applyEntries marks all five indices.
        slots.push_back({false, getIndexOfPresetMode(preset),
                         [this, preset] { return DxCtrlSetSelfIndex(sn(), pn(), preset, 0); }});
    }
    return slots;
}

void MonitorControlSelfCorrectionG5Plus::applyEntries(const tw::MonitorConfiguration& configuration,
                                                      PostProcessWork& work)
{
    const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
    // An entry naming no preset mode is passed over; any other must fit the skip row. Refuse before the first write.
    std::vector<DxCtrlPresetMode> presets;
    // One preset is stored per entry, even for an entry without one, so that position e in both
    // lists refers to the same entry in the second pass.
    for (const tw::ColorModeSettingsObject& entry : entries) {
        presets.push_back(getPresetModeOfIndex(entry.Index.value));
        if (presets.back().number != kNoPreset && entry.Index.value >= work.skipRow.size())
            TW_DX_CHECK(kDeviceOutOfRange);
    }

    for (std::size_t e = 0; e < entries.size(); ++e) {
        const tw::ColorModeSettingsObject& entry = entries[e];
        const DxCtrlPresetMode preset = presets[e];
        if (preset.number == kNoPreset)
            continue;
        const unsigned index = entry.Index.value;
        // The skip flag is the inverse of availability: Availability 0 stores 1, anything else
        // stores 0.
        work.skipRow[index] = entry.Availability.value == 0 ? 1 : 0;
        TW_DX_CHECK(setColorModeName(entry.Name.value, index));
        const bool calibration = entry.Type.value == kCalibrationType;
        if (calibration && isCorrectionPreset(preset.number)) {
            // The offset relies on the presets being consecutive: 28 gives flag 0 and 30 gives
            // flag 2.
            work.enable[static_cast<std::size_t>(preset.number - kCorrectionPresets.front())] = 0;
            for (int self = 0; self < kSelfIndicesPerPreset; ++self) {
                // Each of the self indices 0 to 4 has its own selection, which must come before
                // the marking, as that works on the selected target.
                TW_DX_CHECK(DxCtrlSetSelfIndex(sn(), pn(), preset, self));
                markTargetApplied();
            }
        } else if (!calibration && entry.ParameterSetting.present) {
            // The preset is switched and given time to settle first, because setParameterSetting
            // names no mode. A calibration entry on any other preset reaches neither branch and
            // gets just its skip flag, name and save.
            TW_DX_CHECK(DxCtrlSetPresetMode(sn(), pn(), preset));
            pauseAfterSwitch();
            tw::ParameterSetting setting = entry.ParameterSetting.value;
            TW_DX_CHECK(setParameterSetting(setting, false));
        }
        TW_DX_CHECK(DxCtrlSave(sn(), pn(), 1));
    }
}

unsigned MonitorControlSelfCorrectionG5Plus::standardModeCount()
{
    // The list positions before the three correction presets, which the monitor lists last.
    const int count = DxCtrlGetPresetModeCount(sn(), pn());
    // Kept signed so the comparison also handles small or negative counts: 10 modes give 7, while
    // 2 or -1 give 0.
    const int presets = static_cast<int>(kCorrectionPresets.size());
    return count > presets ? static_cast<unsigned>(count - presets) : 0;
}

const tw::ColorModeSettingsObject*
MonitorControlSelfCorrectionG5Plus::standardModeEntry(const std::vector<tw::ColorModeSettingsObject>& entries,
                                                      unsigned index)
{
    // The returned pointer refers into entries, so that vector must stay unchanged while the
    // pointer is in use.
    for (const tw::ColorModeSettingsObject& entry : entries)
        if (entry.Index.value == index)
            return &entry; // the first one counts
    return nullptr;
}

} // namespace tw::rizazoru::device
