/*
 * Applies the server's colour mode entries to a monitor and closes with the writes that concern
 * the whole monitor. The enable and skip flags are read once into working lists, changed in memory
 * while the entries are walked, and sent back only by the closing step, so the order is read,
 * walk, finish. A failing library call raises through TW_DX_CHECK and ends the run where it
 * stands; nothing here undoes the writes made before it.
 */
#include "device/G5PostProcessSteps.h"

#include "device/CodeTables.h"
#include "device/DeviceResultCodes.h"
#include "device/G5FamilyResults.h"
#include "device/LibraryRecords.h"
#include "device/ModeSkipTable.h"
#include "device/ResultCheck.h"

namespace tw::rizazoru::device {
namespace {

constexpr int kEnableFlagCount = 16;
constexpr std::size_t kStandardEnableFlag = 15;
// Far more inputs than a monitor has; a larger count is a failure code read as a count.
constexpr int kMaxInputPorts = 256;

} // namespace

G5PostProcessLists ReadG5PostProcessLists(MonitorControl& control)
{
    const char* s = control.serial().c_str();
    const char* p = control.product().c_str();
    G5PostProcessLists lists;
    lists.enable.assign(kEnableFlagCount, 0);
    TW_DX_CHECK(DxCtrlGetEnableSelfCalibrationMode(s, p, lists.enable.data(), kEnableFlagCount));
    // The wrapper answers a failure with an empty table, not a code, so emptiness has to be tested
    // before front() is used.
    const std::vector<std::vector<signed char>> table = DxCtrlGetModeSkipAll(s, p);
    if (table.empty())
        TW_DX_CHECK(kDeviceFailure);
    // Only the first port's row is kept; the closing write copies it to each port, so ports that
    // differed before end up alike.
    lists.skip = table.front();
    return lists;
}

// Must pass before Index is used as a subscript. With 10 skip flags Index 9 fits and 10 does not;
// with 20 flags the highest that fits is 14.
bool FitsG5PostProcessLists(const tw::ColorModeSettingsObject& entry, const G5PostProcessLists& lists)
{
    // The standard mode's enable flag is no colour mode's.
    return entry.Index.value < lists.skip.size() && entry.Index.value < kStandardEnableFlag;
}

void WriteSkipFlagsForAllPorts(const char* serial, const char* product, const std::vector<signed char>& flags)
{
    const int ports = DxCtrlGetSupportedInputPortCount(serial, product);
    if (ports <= 0 || ports > kMaxInputPorts || flags.empty())
        TW_DX_CHECK(kDeviceNoInputPorts);
    // The library wants one row pointer per port. The pointers lead into these copies, so the
    // table must not be resized once they are taken.
    std::vector<std::vector<signed char>> table(static_cast<std::size_t>(ports), flags);
    std::vector<signed char*> rows;
    for (std::vector<signed char>& copy : table)
        rows.push_back(copy.data());
    TW_DX_CHECK(::DxCtrlSetModeSkipAll(serial, product, rows.data(), ports, static_cast<int>(flags.size())));
}

void FinishG5PostProcess(MonitorControl& control, MonitorControl::ColorModeKeeper& keeper, G5PostProcessLists& lists,
                         const tw::MonitorConfiguration& configuration, const std::function<void()>& writeSchedule)
{
    const char* s = control.serial().c_str();
    const char* p = control.product().c_str();
    WriteSkipFlagsForAllPorts(s, p, lists.skip);
    // Needs the final skip flags, so it follows the walk over the entries.
    keeper.validate(lists.skip);
    writeSchedule();
    // Overwrites whatever slot 15 held; the other 15 flags go back as read or as the calibration
    // step left them.
    lists.enable[kStandardEnableFlag] = configuration.StandardModeCalibration.value != 0 ? 1 : 0;
    TW_DX_CHECK(DxCtrlSetEnableSelfCalibrationMode(s, p, lists.enable.data(), kEnableFlagCount));
    TW_DX_CHECK(DxCtrlSetKeyLockState(s, p, KeyLockStateFromValue(configuration.KeyLock.value)));
}

void RunPresetModePostProcess(MonitorControl& control, const tw::MonitorConfiguration& configuration,
                              const G5CalibrationEntryStep& calibrationEntry)
{
    const char* s = control.serial().c_str();
    const char* p = control.product().c_str();
    MonitorControl::ColorModeKeeper keeper(&control);
    G5PostProcessLists lists = ReadG5PostProcessLists(control);
    // A schedule that does not fit is refused before anything is written.
    DxCtrlSelfCalibrationSchedule schedule{};
    TW_DX_CHECK(ScheduleWithSelfCalibrationSchedule(configuration.SelfCalibrationSchedule.value, schedule));
    // One entry that does not fit does not stop the others; it is remembered and raised after the
    // closing writes.
    bool unfitting = false;
    const std::vector<tw::ColorModeSettingsObject>& entries = configuration.ColorModeSettings.value.items.value;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const tw::ColorModeSettingsObject& entry = entries[n];
        const DxCtrlPresetMode preset = control.getPresetModeOfIndex(entry.Index.value);
        // An Index without a preset mode gets nothing.
        if (preset.number == -1)
            continue;
        if (!FitsG5PostProcessLists(entry, lists)) {
            unfitting = true;
            continue;
        }
        // The flag is the inverse of Availability: 0 stores 1 (skipped), anything else stores 0.
        lists.skip[entry.Index.value] = entry.Availability.value == 0 ? 1 : 0;
        TW_DX_CHECK(control.setColorModeName(entry.Name.value, entry.Index.value));
        const bool calibrationType = entry.Type.value == "Calibration";
        const bool calibrationPreset =
            preset.number == DXC_PRESET_CAL1 || preset.number == DXC_PRESET_CAL2 || preset.number == DXC_PRESET_CAL3;
        // A calibration entry on a preset other than the three calibration ones takes neither
        // branch: it gets its name, skip flag and the last save only.
        if (calibrationType && calibrationPreset) {
            calibrationEntry(entry, preset, lists);
            TW_DX_CHECK(DxCtrlSave(s, p, 0));
        } else if (!calibrationType && entry.ParameterSetting.present) {
            // The parameter call names no mode, so the switch and the wait have to come first.
            TW_DX_CHECK(DxCtrlSetPresetMode(s, p, preset));
            WaitAfterG5Switch();
            tw::ParameterSetting setting = entry.ParameterSetting.value;
            TW_DX_CHECK(control.setParameterSetting(setting, false));
        }
        TW_DX_CHECK(DxCtrlSave(s, p, 1));
    }
    FinishG5PostProcess(control, keeper, lists, configuration,
                        [&] { TW_DX_CHECK(DxCtrlSetSelfCalibrationSchedule(s, p, schedule)); });
    if (unfitting)
        TW_DX_CHECK(kDeviceOutOfRange);
}

void SwitchOffSecondMediaEmulation(const char* serial, const char* product)
{
    if (!DxCtrlSupportedMediaEmu(serial, product))
        return;
    bool first = false, second = false;
    // Nothing is written unless the second flag is on; then both are written as off.
    TW_DX_CHECK(DxCtrlGetMediaEmuEnable(serial, product, &first, &second));
    if (second)
        TW_DX_CHECK(DxCtrlSetMediaEmuEnable(serial, product, false, false));
}

void ResetSixColours(const char* serial, const char* product, bool lightness)
{
    const DxCtrlSixColors zero{};
    TW_DX_CHECK(DxCtrlSet6ColorsAllHue2(serial, product, zero));
    TW_DX_CHECK(DxCtrlSet6ColorsAllSaturation2(serial, product, zero));
    if (lightness)
        TW_DX_CHECK(DxCtrlSet6ColorsAllLightness(serial, product, zero));
}

} // namespace tw::rizazoru::device
