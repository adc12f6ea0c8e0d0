/*
 * Converts the agent's property records into the library's fixed-layout self-calibration records,
 * and a calibration result back again. The assertions pin the byte layouts at compile time, and
 * the plain records are zeroed before their fields are set, so unused fields reach the library as
 * 0. Schedules are range-checked first and built in a local record, which is copied to the caller
 * only on success. The V5 target is a handle filled through setters, whose failures are raised
 * inside and handed back as a code.
 */
#include "device/LibraryRecords.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "device/CodeTables.h"
#include "device/DeviceResultCodes.h"
#include "device/DxErrorException.h"
#include "device/ResultCheck.h"

// The library reads these records by their bytes.
static_assert(sizeof(DxCtrlSelfCalibrationResultSetting) == 152, "result setting");
static_assert(offsetof(DxCtrlSelfCalibrationResultSetting, contrast) == 4, "result setting");
// Nine entries of 8 bytes make 72, so the gain matrix runs from 8 to 80 and the emulation matrix
// from 80 to 152, the full size.
static_assert(offsetof(DxCtrlSelfCalibrationResultSetting, gainMatrix) == 8, "result setting");
static_assert(offsetof(DxCtrlSelfCalibrationResultSetting, emulationMatrix) == 80, "result setting");
static_assert(sizeof(DxCtrlSelfCalibrationTargetV3) == 588, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, luminance) == 4, "V3 target");
// A colour takes 140 bytes: white runs from 12 to 152, red from 160 to 300, green to 440 and blue
// to 580, where the gamma index follows without a gap.
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, white) == 12, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, colorTemperature) == 152, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, gamut) == 156, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, red) == 160, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, green) == 300, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, blue) == 440, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, gammaIndex) == 580, "V3 target");
static_assert(offsetof(DxCtrlSelfCalibrationTargetV3, gamutClipping) == 584, "V3 target");
static_assert(offsetof(colour, X) == 56 && offsetof(colour, x) == 80 && offsetof(colour, y) == 88, "colour");
// The agent's part of the first form is its first 12 bytes; the library fills the next run's date after them.
static_assert(offsetof(DxCtrlSelfCalibrationSchedule, kind) == 4, "first-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationSchedule, zero5) == 5, "first-form schedule");
// Five bytes, 6 to 10, whose meaning depends on the kind; the monthly kind uses all five.
static_assert(offsetof(DxCtrlSelfCalibrationSchedule, fields) == 6, "first-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationSchedule, zero11) == 11, "first-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationSchedule, nextYear) == 12, "first-form schedule");
static_assert(sizeof(DxCtrlSelfCalibrationScheduleV2) == 28, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, kind) == 4, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, year) == 8, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, month) == 10, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, day) == 11, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, week) == 12, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, weekday) == 16, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, hour) == 20, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, minute) == 21, "second-form schedule");
static_assert(offsetof(DxCtrlSelfCalibrationScheduleV2, intervalHours) == 24, "second-form schedule");

namespace tw::rizazoru::device {
namespace {

// Sets only x and y; the colour's other members, X among them, stay 0.
colour chromaticity(double x, double y)
{
    colour c{};
    c.x = x;
    c.y = y;
    return c;
}

// The agent holds coordinates as ten-thousandths: 3127 becomes 0.3127.
colour coordinate(const tw::TargetSetting::gamut_t::coordinate& primary)
{
    return chromaticity(primary.x / 10000.0, primary.y / 10000.0);
}

// A Temperature of 0 stands for no given temperature and becomes DXC_CT_USER; 6500 is passed on as
// 6500.
std::int32_t colourTemperature(const tw::TargetSetting& setting)
{
    const unsigned kelvin = setting.WhitePoint.value.Temperature;
    return kelvin == 0 ? DXC_CT_USER : static_cast<std::int32_t>(kelvin);
}

// Any text other than the two tested here, an empty one included, gives 0.
std::int32_t timing(const tw::SelfCalibrationSchedule& schedule)
{
    if (schedule.Timing.value == "PowerSave")
        return 1;
    if (schedule.Timing.value == "Immediate")
        return 2;
    return 0;
}

// The largest value each field of the schedule may hold; a record field never gets a value cut to its low bits.
constexpr unsigned kByte = std::numeric_limits<std::uint8_t>::max();
constexpr unsigned kWord = std::numeric_limits<std::uint16_t>::max();
constexpr unsigned kMaxHour = 23;
constexpr unsigned kMaxMinute = 59;
constexpr unsigned kMaxWeekday = 7; // 0 and 7 are both Sunday

// Points into the caller's schedule, so it may not outlive the check it is built for.
struct Limit {
    const tw::property<unsigned>* field;
    unsigned max;
};

// Limits are inclusive: an hour of 23 passes and 24 fails. Interval, month and day fields are held
// to the width of the record field, not to a calendar range.
bool fits(std::initializer_list<Limit> limits)
{
    for (const Limit& limit : limits)
        if (limit.field->value > limit.max)
            return false;
    return true;
}

// Keeps the low 8 bits only, so 300 would turn into 44. Call it just for fields that scheduleFits
// has checked for the same type.
std::uint8_t byteOf(const tw::property<unsigned>& field) { return static_cast<std::uint8_t>(field.value); }

// Whether every field kind `type` uses fits its record field, for either form.
bool scheduleFits(const tw::SelfCalibrationSchedule& s, unsigned type, bool secondForm)
{
    const Limit hour{&s.Hour, kMaxHour}, minute{&s.Minute, kMaxMinute}, weekday{&s.Weekday, kMaxWeekday},
        thWeek{&s.ThWeek, kByte};
    switch (type) {
    case 1: return fits({{&s.IntervalMonth, kByte}, thWeek, weekday, hour, minute});
    case 2: return fits({{&s.IntervalWeek, kByte}, weekday, hour, minute});
    case 3: return fits({{&s.IntervalHour, kWord}});
    default: break;
    }
    // The first form writes no fields for types above 3, so their values cannot be cut and are not
    // checked.
    if (!secondForm)
        return true;
    switch (type) {
    case 17: return fits({{&s.Year, kWord}, {&s.Month, kByte}, {&s.Day, kByte}, hour, minute});
    case 32: return fits({hour, minute});
    case 33: return fits({weekday, hour, minute});
    case 50: return fits({thWeek, weekday, hour, minute});
    case 51: return fits({{&s.MonthOfQuarter, kByte}, thWeek, weekday, hour, minute});
    case 52: return fits({{&s.MonthOfBiannual, kByte}, thWeek, weekday, hour, minute});
    case 53: return fits({{&s.Month, kByte}, thWeek, weekday, hour, minute});
    default: return true; // 31 keeps all 32 bits; other kinds carry no fields
    }
}

} // namespace

// The gains lie on the diagonal of a 3 by 3 matrix, at 0, 4 and 8; the entries off the diagonal
// are not carried over. Brightness and Contrast are marked present whatever their value.
tw::MonitorParameter MonitorParameterWithResultSetting(const DxCtrlSelfCalibrationResultSetting& setting)
{
    tw::MonitorParameter parameter;
    parameter.Brightness = {static_cast<unsigned>(setting.brightness), true};
    parameter.Contrast = {static_cast<unsigned>(setting.contrast), true};
    parameter.redGain_x(setting.gainMatrix[0]);
    parameter.greenGain_x(setting.gainMatrix[4]);
    parameter.blueGain_x(setting.gainMatrix[8]);
    parameter.emulationMatrix_x(
        std::vector<double>(std::begin(setting.emulationMatrix), std::end(setting.emulationMatrix)));
    return parameter;
}

// Reverse of MonitorParameterWithResultSetting: the three gains return to the diagonal and the
// rest of the gain matrix stays 0.
DxCtrlSelfCalibrationResultSetting ResultSettingWithMonitorParameter(const tw::MonitorParameter& parameter)
{
    DxCtrlSelfCalibrationResultSetting setting;
    std::memset(&setting, 0, sizeof setting);
    setting.brightness = static_cast<std::int32_t>(parameter.Brightness.value);
    setting.contrast = static_cast<std::int32_t>(parameter.Contrast.value);
    setting.gainMatrix[0] = parameter.redGain_x();
    setting.gainMatrix[4] = parameter.greenGain_x();
    setting.gainMatrix[8] = parameter.blueGain_x();
    const std::vector<double> emulation = parameter.emulationMatrix_x();
    // A matrix of any other size, an empty one included, is replaced by the identity, since an
    // all-zero matrix would map every colour to black.
    if (emulation.size() == 9) {
        for (std::size_t i = 0; i < 9; ++i)
            setting.emulationMatrix[i] = emulation[i];
    } else {
        setting.emulationMatrix[0] = setting.emulationMatrix[4] = setting.emulationMatrix[8] = 1.0;
    }
    return setting;
}

DxCtrlSelfCalibrationTargetV3 TargetV3WithTargetSetting(const tw::TargetSetting& setting)
{
    DxCtrlSelfCalibrationTargetV3 target;
    std::memset(&target, 0, sizeof target);
    target.luminance = setting.Brightness.value.Value;
    target.white = chromaticity(setting.WhitePoint.value.x / 10000.0, setting.WhitePoint.value.y / 10000.0);
    target.colorTemperature = colourTemperature(setting);
    const tw::TargetSetting::gamut_t& gamut = setting.Gamut.value;
    // 1 marks the native gamut and 255 one given by its primaries. The primaries are filled in
    // either case.
    target.gamut = gamut.isNative() ? 1 : 255;
    target.red = coordinate(gamut.Red);
    target.green = coordinate(gamut.Green);
    target.blue = coordinate(gamut.Blue);
    const tw::TargetSetting::gamma_t::gamma_color& red = setting.Gamma.value.Red;
    // Only the red channel's gamma is read. A formula from 140 to 300 in steps of 10 becomes an
    // index from 1 to 17: 220 gives (220 - 130) / 10 = 9. Others, such as 225 or 310, give 255,
    // and a type that is neither Formula nor LStar gives 0.
    if (red.Type == "Formula")
        target.gammaIndex = red.Formula >= 140 && red.Formula <= 300 && red.Formula % 10 == 0
                                ? static_cast<std::int32_t>((red.Formula - 130) / 10)
                                : 255;
    else if (red.Type == "LStar")
        target.gammaIndex = DXC_GAMMA_LSTAR;
    else
        target.gammaIndex = 0;
    target.gamutClipping = gamut.GamutClipping != 0 ? 1 : 0;
    return target;
}

// Each setter's code goes through TW_DX_CHECK, which raises on failure, and the catch below turns
// that into the return value. Setters that ran before the failing one have already changed the
// target, so after an error it is only partly filled. Exceptions of other types pass through to
// the caller.
int TargetV5WithTargetSetting(const tw::TargetSetting& setting, DxCtrlSelfCalTargetV5* target)
{
    // A null pointer becomes a null handle instead of being dereferenced; the setters then receive
    // that handle.
    DxCtrlSelfCalTargetV5 t = target ? *target : nullptr;
    const tw::TargetSetting::luminance_t& brightness = setting.Brightness.value;
    const tw::TargetSetting::luminance_t& black = setting.BlackLevel.value;
    const tw::TargetSetting::gamut_t& gamut = setting.Gamut.value;
    const tw::TargetSetting::gamma_t& gamma = setting.Gamma.value;
    try {
        // Min and Max are sent as the ends of the range, 0 and 65535, and Value is then ignored.
        // The V3 conversion does not look at Type and sends Value as it is.
        double luminance = brightness.Value;
        if (brightness.Type == "Min")
            luminance = 0.0;
        else if (brightness.Type == "Max")
            luminance = 65535.0;
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetLuminance(t, luminance));
        // The black level is held in tenths: 3 is sent as 0.3.
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetBlackLuminance(t, black.Type == "Min" ? 0.0 : black.Value / 10.0));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetWhite(
            t, chromaticity(setting.WhitePoint.value.x / 10000.0, setting.WhitePoint.value.y / 10000.0)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetColorTemperature(t, colourTemperature(setting)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetColorGamut(t, gamut.isNative() ? 1 : 255));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetRed(t, coordinate(gamut.Red)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetGreen(t, coordinate(gamut.Green)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetBlue(t, coordinate(gamut.Blue)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetGamutClipping(t, gamut.GamutClipping != 0));
        // The formula is held in hundredths, so 220 is sent as 2.2. Unlike the V3 index this takes
        // values between the steps of 10, such as 225. Other gamma types are sent as an index, so
        // a target gets either a value or an index, not both.
        if (gamma.Red.Type == "Formula")
            TW_DX_CHECK(DxCtrlSelfCalTargetV5SetGammaValue(t, gamma.Red.Formula / 100.0));
        else
            TW_DX_CHECK(DxCtrlSelfCalTargetV5SetGammaIndex(t, GetGammaEnumSelfV5(gamma.Red, gamma.PQHLGClipping)));
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetHLGSystemGamma(t, GetHLGSystemGammaEnum(gamma.HLGSystemGamma)));
        // Only the exact text HLG_On switches this on; the same property also feeds the gamma
        // index above.
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetHLGClipping(t, gamma.PQHLGClipping == "HLG_On"));
        const unsigned priority = setting.GrayBalance.value;
        // 0, 1 and 2 pass unchanged; a larger priority falls back to 0.
        TW_DX_CHECK(DxCtrlSelfCalTargetV5SetCalPriority(t, priority <= 2 ? static_cast<std::int32_t>(priority) : 0));
    } catch (const tw::netagent::DxErrorException& e) {
        return e.code();
    }
    return kDeviceOk;
}

int ScheduleWithSelfCalibrationSchedule(const tw::SelfCalibrationSchedule& schedule, DxCtrlSelfCalibrationSchedule& out)
{
    const unsigned type = schedule.Type.value;
    // The check comes before any conversion, as the byte casts below would silently cut a value
    // that is too large.
    if (!scheduleFits(schedule, type, false))
        return kDeviceOutOfRange;
    DxCtrlSelfCalibrationSchedule record;
    std::memset(&record, 0, sizeof record);
    record.timing = timing(schedule);
    // The agent counts these types from 1 and the record from 0: type 1 is stored as kind 0, type
    // 3 as kind 2.
    record.kind = static_cast<std::uint8_t>(type - 1);
    switch (type) {
    case 1:
        record.fields[0] = byteOf(schedule.IntervalMonth);
        record.fields[1] = byteOf(schedule.ThWeek);
        record.fields[2] = byteOf(schedule.Weekday);
        record.fields[3] = byteOf(schedule.Hour);
        record.fields[4] = byteOf(schedule.Minute);
        break;
    case 2:
        record.fields[0] = byteOf(schedule.IntervalWeek);
        record.fields[1] = byteOf(schedule.Weekday);
        record.fields[2] = byteOf(schedule.Hour);
        record.fields[3] = byteOf(schedule.Minute);
        break;
    case 3: {
        const std::uint16_t hours = static_cast<std::uint16_t>(schedule.IntervalHour.value);
        // The interval takes two bytes of a byte array, hence the copy instead of an assignment.
        // It lands in the machine's byte order: on a little-endian machine 300 is stored as 44, 1.
        std::memcpy(record.fields, &hours, sizeof hours);
        break;
    }
    default: break;
    }
    // Replaces the caller's whole record, so the next-run date after the agent's bytes is cleared
    // to 0 as well.
    out = record;
    return kDeviceOk;
}

int ScheduleWithSelfCalibrationScheduleV2(const tw::SelfCalibrationSchedule& schedule,
                                          DxCtrlSelfCalibrationScheduleV2& out)
{
    const unsigned type = schedule.Type.value;
    if (!scheduleFits(schedule, type, true))
        return kDeviceOutOfRange;
    DxCtrlSelfCalibrationScheduleV2 record;
    std::memset(&record, 0, sizeof record);
    record.timing = timing(schedule);
    // Types below 17 are shifted down by one, as in the first form, while 17 and above keep their
    // number: 2 becomes 1, but 33 stays 33.
    record.kind = type < 17 ? static_cast<std::int32_t>(type) - 1 : static_cast<std::int32_t>(type);
    // The month slot has several uses: an interval in months, a month within the quarter or
    // half-year, or a calendar month. The caller passes the property that fits the type, or null
    // to leave the slot at 0.
    auto weekTime = [&](const tw::property<unsigned>* monthLike) {
        if (monthLike)
            record.month = byteOf(*monthLike);
        record.week = byteOf(schedule.ThWeek);
        record.weekday = byteOf(schedule.Weekday);
        record.hour = byteOf(schedule.Hour);
        record.minute = byteOf(schedule.Minute);
    };
    switch (type) {
    case 1: weekTime(&schedule.IntervalMonth); break;
    case 2:
        // Here the week slot holds the number of weeks between runs, not a week of the month as in
        // weekTime.
        record.week = byteOf(schedule.IntervalWeek);
        record.weekday = byteOf(schedule.Weekday);
        record.hour = byteOf(schedule.Hour);
        record.minute = byteOf(schedule.Minute);
        break;
    case 3: record.intervalHours = static_cast<std::int32_t>(schedule.IntervalHour.value); break;
    case 17:
        record.year = static_cast<std::uint16_t>(schedule.Year.value);
        record.month = byteOf(schedule.Month);
        record.day = byteOf(schedule.Day);
        record.hour = byteOf(schedule.Hour);
        record.minute = byteOf(schedule.Minute);
        break;
    // Shares its slot with type 3 but has no upper limit in scheduleFits: 70000 is stored here,
    // while type 3 refuses anything above 65535.
    case 31: record.intervalHours = static_cast<std::int32_t>(schedule.IntervalHour.value); break;
    case 32:
        record.hour = byteOf(schedule.Hour);
        record.minute = byteOf(schedule.Minute);
        break;
    case 33:
        record.weekday = byteOf(schedule.Weekday);
        record.hour = byteOf(schedule.Hour);
        record.minute = byteOf(schedule.Minute);
        break;
    case 50: weekTime(nullptr); break;
    case 51: weekTime(&schedule.MonthOfQuarter); break;
    case 52: weekTime(&schedule.MonthOfBiannual); break;
    case 53: weekTime(&schedule.Month); break;
    // Other types send only their timing and kind, with the remaining fields 0.
    default: break;
    }
    out = record;
    return kDeviceOk;
}

} // namespace tw::rizazoru::device
