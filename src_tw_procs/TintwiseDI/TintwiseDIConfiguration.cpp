// The configuration helpers of TintwiseDIUtil: every colour mode, the schedule, the standard-mode flag, the key lock.
#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/MonitorKind.h"
#include "TintwiseDI/SelectedTarget.h"
#include "TintwiseDI/SelfCalibrationSchedule.h"
#include "TintwiseDI/TintwiseDIUtil.h"

#include <algorithm>

#include "monitor/MonitorCall.h"
#include "twbase/PresetModeList.h"
#include "vora/ErrorCode.h"

namespace TintwiseDIUtil {

namespace {

// The target the network agent's post-processing confirmed: its result is already in the monitor.
constexpr uint16_t kConfirmedTargetID = DXC_TARGET_ID_APPLIED;
// The standard modes' bit of the fifth-generation target mask and of the preset-mode colour-mode mask.
constexpr uint16_t kStandardModeBit = 0x8000;
// Serves two purposes on preset-mode monitors: the level at which a mask counts as on, and the
// amount added or taken off to switch it.
constexpr int32_t kStandardModeMask = DXC_SELFCAL_MODE_STANDARD;
// The standard modes' byte of the older colour-mode flag row.
constexpr int kStandardModeByte = 15;
// The flag row is read and written as a whole, and the standard modes' byte, 15, is its last one.
constexpr int kModeFlagCount = 16;

// On a preset-mode monitor every position visited must be in the preset-mode list: a short list
// is refused before the monitor is touched.
void requirePresetPositions(const std::string& serial, const std::string& product, std::size_t positions)
{
    // Only preset-mode monitors are measured against the list; a colour-mode monitor passes
    // whatever positions is.
    if (isColourModeMonitor(serial.c_str(), product.c_str()))
        return;
    // The argument is a count, not an index: to visit position 9 the caller passes 10, and a list
    // of 9 entries is refused.
    if (twbase::PresetModeList(serial, product).size() < positions)
        monitorFail(vora::kErrorGeneral);
}

// The identifier of the self-calibration target now selected; 0 on a monitor without one.
uint16_t selectedTargetID(const char* s, const char* p)
{
    // Self-calibration is asked about first, so a monitor that reports both kinds of support
    // yields its self-calibration target.
    if (DxCtrlSupportedSelfCalibration(s, p))
        return selectedSelfCalibrationTargetID(s, p);
    if (DxCtrlSupportedSelfCorrection(s, p)) {
        DxCtrlSelfCorrectionTarget target{};
        dxCheckRead(DxCtrlGetSelfCorrectionTarget(s, p, &target));
        return target.targetID;
    }
    return 0;
}

// Applies the result the front end holds for a calibration mode, unless the monitor already has it.
void applyCalibrationResult(const std::string& serial, const std::string& product, const ColorModeSetting& entry,
                            const CalibrationModeResult& result)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // The selection has to come before selectedTargetID below, which reads whichever target is
    // current; otherwise the identifier could belong to another mode's target.
    if (hasSelfCalibration(s, p)) {
        if (isColourModeMonitor(s, p)) {
            DxCtrlSetSelfTargetIndex(s, p, entry.index);
        } else {
            // A preset-mode monitor is addressed through the preset mode it is in now, not through
            // entry.index, so the entry's mode has to be the current one when this runs.
            DxCtrlPresetMode preset{-1};
            DxCtrlGetPresetMode(s, p, &preset);
            DxCtrlSetSelfIndex(s, p, preset, 0);
        }
    }
    const uint16_t id = selectedTargetID(s, p);
    // An invalid entry, an invalid result, a result without a parameter or an already confirmed
    // target skips the write, and the skip is not reported as an error.
    if (entry.valid && result.valid && result.hasMonitorParameter && id != kConfirmedTargetID)
        dxCheck(SetMonitorParameter(serial, product, result.monitorParameter));
}

// Turns positional fields into named members. What a field means depends on the kind: fields[1] is
// the week for kind 0, the weekday for kind 1 and the high byte of the interval for kind 2.
// Members the kind does not use keep the value they came with. A change of layout here has to be
// mirrored in firstGeneration.
void readFirstGeneration(const DxCtrlSelfCalibrationSchedule& r, SelfCalibrationSchedule& out)
{
    out.timing = r.timing;
    // The monitor counts these kinds from 0 and the schedule counts its types from 1: kinds 0, 1
    // and 2 become types 1, 2 and 3.
    out.type = r.kind + 1;
    switch (r.kind) {
    case 0:
        out.intervalMonth = r.fields[0];
        out.thWeek = r.fields[1];
        out.weekday = r.fields[2];
        out.hour = r.fields[3];
        out.minute = r.fields[4];
        break;
    case 1:
        out.intervalWeek = r.fields[0];
        out.weekday = r.fields[1];
        out.hour = r.fields[2];
        out.minute = r.fields[3];
        break;
    // The low byte comes first: fields of 0x2C and 0x01 give 0x012C, an interval of 300 hours.
    case 2: out.intervalHour = r.fields[0] | (r.fields[1] << 8); break;
    default: break;
    }
}

// The inverse of readFirstGeneration. The record starts zeroed, so fields the kind does not use go
// out as 0.
DxCtrlSelfCalibrationSchedule firstGeneration(const SelfCalibrationSchedule& in)
{
    DxCtrlSelfCalibrationSchedule r{};
    r.timing = in.timing;
    // Type 1 becomes kind 0. Type 0 wraps to kind 255, which matches no case, so only the timing
    // and the kind are filled in.
    r.kind = static_cast<uint8_t>(in.type - 1);
    switch (r.kind) {
    case 0:
        r.fields[0] = static_cast<uint8_t>(in.intervalMonth);
        r.fields[1] = static_cast<uint8_t>(in.thWeek);
        r.fields[2] = static_cast<uint8_t>(in.weekday);
        r.fields[3] = static_cast<uint8_t>(in.hour);
        r.fields[4] = static_cast<uint8_t>(in.minute);
        break;
    case 1:
        r.fields[0] = static_cast<uint8_t>(in.intervalWeek);
        r.fields[1] = static_cast<uint8_t>(in.weekday);
        r.fields[2] = static_cast<uint8_t>(in.hour);
        r.fields[3] = static_cast<uint8_t>(in.minute);
        break;
    case 2:
        // Splits the interval low byte first: 300 hours become 0x2C and 0x01. Two bytes carry at
        // most 65535 hours; higher bits are dropped.
        r.fields[0] = static_cast<uint8_t>(in.intervalHour & 0xFF);
        r.fields[1] = static_cast<uint8_t>((in.intervalHour >> 8) & 0xFF);
        break;
    default: break;
    }
    return r;
}

// The month field of the second generation's kinds 51, 52 and 53.
int32_t SelfCalibrationSchedule::*weeklyMonthField(int32_t kind)
{
    // Reading and writing both go through this choice, so they cannot disagree on which member
    // holds the month. Kind 50 gets nullptr: it has a week and a weekday but no month.
    switch (kind) {
    case 51: return &SelfCalibrationSchedule::monthOfQuarter;
    case 52: return &SelfCalibrationSchedule::monthOfBiannual;
    case 53: return &SelfCalibrationSchedule::month;
    default: return nullptr;
    }
}

// Kinds are taken over as types without the shift of the first generation. The values handled here
// start at 17, so they do not collide with that generation's types 1 to 3.
void readSecondGeneration(const DxCtrlSelfCalibrationScheduleV2& r, SelfCalibrationSchedule& out)
{
    out.timing = r.timing;
    out.type = r.kind;
    switch (r.kind) {
    case 17:
        out.year = r.year;
        out.month = r.month;
        out.day = r.day;
        out.hour = r.hour;
        out.minute = r.minute;
        break;
    case 31: out.intervalHour = r.intervalHours; break;
    case 32:
        out.hour = r.hour;
        out.minute = r.minute;
        break;
    case 33:
        out.weekday = r.weekday;
        out.hour = r.hour;
        out.minute = r.minute;
        break;
    case 50:
    case 51:
    case 52:
    case 53:
        // With kind 51 a month of 2 lands in monthOfQuarter, with kind 53 in month. For kind 50
        // the pointer is null and the record's month is ignored.
        if (auto field = weeklyMonthField(r.kind))
            out.*field = r.month;
        out.thWeek = r.week;
        out.weekday = r.weekday;
        out.hour = r.hour;
        out.minute = r.minute;
        break;
    default: break;
    }
}

// Kind 17 (one date) and unknown kinds are written with nothing after the kind.
DxCtrlSelfCalibrationScheduleV2 secondGeneration(const SelfCalibrationSchedule& in)
{
    // Starting from zeros matters because each kind fills in only its own fields: kind 32 sends
    // weekday, week and month as 0.
    DxCtrlSelfCalibrationScheduleV2 r{};
    r.timing = in.timing;
    r.kind = in.type;
    switch (in.type) {
    case 31: r.intervalHours = in.intervalHour; break;
    case 32:
        r.hour = static_cast<uint8_t>(in.hour);
        r.minute = static_cast<uint8_t>(in.minute);
        break;
    case 33:
        r.weekday = in.weekday;
        r.hour = static_cast<uint8_t>(in.hour);
        r.minute = static_cast<uint8_t>(in.minute);
        break;
    case 50:
    case 51:
    case 52:
    case 53:
        if (auto field = weeklyMonthField(in.type))
            r.month = static_cast<uint8_t>(in.*field);
        r.week = static_cast<uint8_t>(in.thWeek);
        r.weekday = in.weekday;
        r.hour = static_cast<uint8_t>(in.hour);
        r.minute = static_cast<uint8_t>(in.minute);
        break;
    default: break;
    }
    return r;
}

} // namespace

// The colour mode index in use is noted before the walk over the modes and set again after it.
// Everything is gathered in a local object and copied to out as the last step, so out is not left
// half filled.
int GetMonitorConfiguration(const std::string& serial, const std::string& product, MonitorConfiguration* out)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        MonitorConfiguration configuration;
        // A negative count is taken as no modes; without the clamp the cast to size_t below would
        // turn it into a huge number.
        const int count = std::max(DxCtrlGetPresetModeCount(s, p), 0);
        requirePresetPositions(serial, product, static_cast<std::size_t>(count));
        unsigned kept = 0;
        dxCheck(GetColorModeIndex(serial, product, &kept));
        for (int i = 0; i < count; ++i) {
            ColorModeSetting entry;
            // An unreadable mode does not end the walk. It keeps its place as an invalid entry, so
            // position i in the list still stands for mode i; assigning a default entry first
            // discards whatever the failed read left behind.
            if (GetColorModeSettingWithModeIndex(serial, product, i, &entry) != 0) {
                entry = ColorModeSetting();
                entry.valid = false;
                entry.index = i;
                entry.calibrationMode = true;
            } else if (entry.calibrationMode) {
                // Reached only for calibration modes that could be read. The placeholder above is
                // marked as a calibration mode too, but it took the other branch.
                dxCheck(ResetEmulationData(serial, product));
            }
            configuration.colorModeSettings.push_back(entry);
        }
        std::vector<bool> available;
        dxCheck(GetColorModeAvailabilities(serial, product, available));
        // Bounded by both lengths: with 10 entries and 8 flags, the last two entries keep the
        // availability they already had.
        for (std::size_t i = 0; i < available.size() && i < configuration.colorModeSettings.size(); ++i)
            configuration.colorModeSettings[i].available = available[i];
        // On a monitor without self-calibration the schedule and the standard-mode flag stay at
        // the defaults of MonitorConfiguration.
        if (hasSelfCalibration(s, p)) {
            dxCheck(GetSelfCalibrationSchedule(serial, product, &configuration.schedule));
            dxCheck(GetStandardModeCalibration(serial, product, &configuration.standardModeCalibration));
        }
        DxCtrlKeyLockState keyLock = 0;
        dxCheckRead(DxCtrlGetKeyLockState(s, p, &keyLock));
        configuration.keyLockState = keyLock;
        dxCheck(SetColorModeIndex(serial, product, kept, false));
        *out = configuration;
        return 0;
    });
}

// The configuration is input and output at once: a named entry is written to the monitor, an entry
// with an empty name is filled from it, and one that fails either way comes back with valid set to
// false while the loop goes on. The colour mode index is noted before the loop and restored as the
// last step.
int SetMonitorConfiguration(const std::string& serial, const std::string& product, MonitorConfiguration& configuration,
                            const std::vector<CalibrationModeResult>& results)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        // Entries the count names but the list lacks are not there to write.
        const std::size_t count = std::min(static_cast<std::size_t>(std::max(configuration.colorModeCount, 0)),
                                           configuration.colorModeSettings.size());
        std::size_t positions = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const ColorModeSetting& entry = configuration.colorModeSettings[i];
            // A nameless entry is read by its place in the list, a named one goes by its own
            // index, and the check has to cover both. Three entries whose last is named and has
            // index 9 need 10 positions, not 3. A negative index counts as 0.
            const std::size_t visited = entry.name.empty() ? i : static_cast<std::size_t>(std::max(entry.index, 0));
            positions = std::max(positions, visited + 1);
        }
        requirePresetPositions(serial, product, positions);
        unsigned kept = 0;
        dxCheck(GetColorModeIndex(serial, product, &kept));
        std::vector<bool> available;
        for (std::size_t i = 0; i < count; ++i) {
            ColorModeSetting& entry = configuration.colorModeSettings[i];
            // An empty name asks for the mode to be read. The read goes into a separate object, so
            // a failure changes nothing in the entry but its valid flag.
            if (entry.name.empty()) {
                ColorModeSetting read;
                if (GetColorModeSettingWithModeIndex(serial, product, static_cast<int>(i), &read) == 0)
                    entry = read;
                else
                    entry.valid = false;
            } else if (SetColorModeSetting(serial, product, entry) != 0) {
                entry.valid = false;
            }
            // Has to stay ahead of the continue statements below: one flag is added per entry,
            // failed ones included, so that flag i belongs to entry i.
            available.push_back(entry.available);
            // An empty list of results means there is nothing to apply, and the emulation data is
            // reset for each entry instead.
            if (results.empty()) {
                dxCheck(ResetEmulationData(serial, product));
                continue;
            }
            // Matched by the entry's index, not by its place in the list, and the first match
            // wins. A nameless entry has taken over the index it was read with by now.
            const auto result = std::find_if(results.begin(), results.end(),
                                             [&](const CalibrationModeResult& r) { return r.index == entry.index; });
            if (result == results.end())
                continue;
            // Relies on the valid flag settled above, since applyCalibrationResult writes nothing
            // for an invalid entry.
            if (entry.calibrationMode)
                applyCalibrationResult(serial, product, entry, *result);
            if (!result->emulationLUT && isColourModeMonitor(s, p))
                dxCheck(ResetEmulationData(serial, product));
        }
        // Sent once after the loop, because the list of flags is complete only then.
        dxCheck(SetColorModeAvailabilities(serial, product, available));
        if (hasSelfCalibration(s, p)) {
            dxCheck(SetSelfCalibrationSchedule(serial, product, configuration.schedule));
            dxCheck(SetStandardModeCalibration(serial, product, configuration.standardModeCalibration));
        }
        dxCheck(DxCtrlSetKeyLockState(s, p, configuration.keyLockState));
        dxCheck(SetColorModeIndex(serial, product, kept, false));
        return 0;
    });
}

// The first-generation interface wins when a monitor reports both. With neither, the call returns
// 0 and leaves out untouched, so the caller has to initialise it.
int GetSelfCalibrationSchedule(const std::string& serial, const std::string& product, SelfCalibrationSchedule* out)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        SelfCalibrationSchedule schedule;
        if (DxCtrlSupportedSelfCalibrationSchedule(s, p)) {
            DxCtrlSelfCalibrationSchedule r{};
            dxCheckRead(DxCtrlGetSelfCalibrationSchedule(s, p, &r));
            readFirstGeneration(r, schedule);
        } else if (DxCtrlSupportedSelfCalibrationScheduleV2(s, p)) {
            DxCtrlSelfCalibrationScheduleV2 r{};
            dxCheckRead(DxCtrlGetSelfCalibrationScheduleV2(s, p, &r));
            readSecondGeneration(r, schedule);
        } else {
            return 0;
        }
        *out = schedule;
        return 0;
    });
}

// Tests the interfaces in the same order as GetSelfCalibrationSchedule, so a schedule goes back
// through the one it was read from. Type numbers are not translated between the generations;
// schedule.type has to belong to the one the monitor uses. With neither interface nothing is
// written and the call returns 0.
int SetSelfCalibrationSchedule(const std::string& serial, const std::string& product,
                               const SelfCalibrationSchedule& schedule)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (DxCtrlSupportedSelfCalibrationSchedule(s, p))
            dxCheck(DxCtrlSetSelfCalibrationSchedule(s, p, firstGeneration(schedule)));
        else if (DxCtrlSupportedSelfCalibrationScheduleV2(s, p))
            dxCheck(DxCtrlSetSelfCalibrationScheduleV2(s, p, secondGeneration(schedule)));
        return 0;
    });
}

int GetStandardModeCalibration(const std::string& serial, const std::string& product, uint32_t* flag)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        bool on = false;
        // This test has to come before the plain colour-mode one, which would also match a
        // fifth-generation monitor.
        if (isColourModeMonitor(s, p) && DxCtrlSupportedSelfCalibrationV5(s, p)) {
            uint16_t mask = 0;
            dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
            // The other bits do not matter: 0x8003 reads as on, 0x7FFF as off.
            on = (mask & kStandardModeBit) != 0;
        } else if (isColourModeMonitor(s, p)) {
            signed char flags[kModeFlagCount] = {};
            dxCheckRead(DxCtrlGetEnableSelfCalibrationMode(s, p, flags, kModeFlagCount));
            on = flags[kStandardModeByte] == 1;
        } else {
            int32_t mask = 0;
            dxCheckRead(DxCtrlGetSelfCalibrationTargetColorMode(s, p, &mask));
            on = mask >= kStandardModeMask;
        }
        *flag = on ? 1 : 0;
        return 0;
    });
}

// Each branch reads the present setting, changes the standard modes' share and writes the whole
// back. The other modes live in the same value, so writing a fresh one would lose their settings.
int SetStandardModeCalibration(const std::string& serial, const std::string& product, uint32_t flag)
{
    return monitorCall([&] {
        const char* s = serial.c_str();
        const char* p = product.c_str();
        if (isColourModeMonitor(s, p) && DxCtrlSupportedSelfCalibrationV5(s, p)) {
            uint16_t mask = 0;
            dxCheckRead(DxCtrlGetSelfTargetEnable(s, p, &mask));
            // From 0x0003, setting gives 0x8003 and clearing that gives 0x0003 again. The casts
            // bring the result back from int to 16 bits.
            mask = flag == 1 ? static_cast<uint16_t>(mask | kStandardModeBit)
                             : static_cast<uint16_t>(mask & ~kStandardModeBit);
            dxCheck(DxCtrlSetSelfTargetEnable(s, p, mask));
        } else if (isColourModeMonitor(s, p)) {
            signed char flags[kModeFlagCount] = {};
            dxCheckRead(DxCtrlGetEnableSelfCalibrationMode(s, p, flags, kModeFlagCount));
            flags[kStandardModeByte] = flag != 0 ? 1 : 0;
            dxCheck(DxCtrlSetEnableSelfCalibrationMode(s, p, flags, kModeFlagCount));
        } else {
            int32_t mask = 0;
            dxCheckRead(DxCtrlGetSelfCalibrationTargetColorMode(s, p, &mask));
            // The comparison keeps the amount from being added or taken off twice: a mask already
            // on stays as it is when switched on again, and switching it off returns the value it
            // had before.
            if (flag != 0 && mask < kStandardModeMask)
                mask += kStandardModeMask;
            else if (flag == 0 && mask >= kStandardModeMask)
                mask -= kStandardModeMask;
            dxCheck(DxCtrlSetSelfCalibrationTargetColorMode(s, p, mask));
        }
        return 0;
    });
}

} // namespace TintwiseDIUtil
