/*
 * Checks the conversions between the agent's settings and the records and codes of the device
 * library, mostly with tables of cases. Fixed records are compared by byte offset, so a changed
 * field order, width or padding fails even when the field names still compile. The V5 target is a
 * handle filled through setter calls, so its tests need a simulated monitor and read the values
 * back through the getters. The remaining tests cover the measurement and profile records and the
 * lookup of a colour mode index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/CodeTables.h"
#include "device/ColorModeIndex.h"
#include "device/DataRecords.h"
#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"

namespace dev = tw::netagent::device;
using dev::kDeviceFailure;
using dev::kDeviceOk;
using dev::kDeviceOutOfRange;
using twqz_test::ModelSpec;

namespace {

// Copies the whole object, padding included, so comparing the result with an expected array also
// demands defined values in the padding. The record must be trivially copyable.
template <typename Record>
std::vector<std::uint8_t> bytesOf(const Record& record)
{
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Copies instead of dereferencing a cast pointer, because the library records hold doubles at
// offsets such as 4 and 92 that are not multiples of eight. The caller must keep offset plus size
// inside the record.
template <typename T, typename Record>
T at(const Record& record, std::size_t offset)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&record) + offset, sizeof value);
    return value;
}

// A target with a coordinate white point, a wide gamut and a red formula curve.
tw::TargetSetting target()
{
    // The values are scaled integers: black level 5 becomes 0.5, coordinate 3127 becomes 0.3127
    // and formula 220 becomes gamma 2.2. Brightness 120 is passed on as 120.0. The tests below
    // rely on these numbers.
    tw::TargetSetting t;
    t.Brightness.value = {"Value", 120};
    t.BlackLevel.value = {"Value", 5};
    t.WhitePoint.value.Type = "Coordinate";
    t.WhitePoint.value.Temperature = 6500;
    t.WhitePoint.value.x = 3127;
    t.WhitePoint.value.y = 3290;
    t.Gamut.value.Red = {6400, 3300};
    t.Gamut.value.Green = {3000, 6000};
    t.Gamut.value.Blue = {1500, 600};
    t.Gamut.value.GamutClipping = 1;
    t.Gamma.value.Red.Type = "Formula";
    t.Gamma.value.Red.Formula = 220;
    t.Gamma.value.PQHLGClipping = "HLG_On";
    t.Gamma.value.HLGSystemGamma = 120;
    t.GrayBalance.value = 2;
    return t;
}

// Marks just type and timing as present. The tests then write the value of other fields without
// touching their present flag, so the conversions must choose fields by the schedule type.
tw::SelfCalibrationSchedule schedule(unsigned type, const std::string& timing = "PowerSave")
{
    tw::SelfCalibrationSchedule s;
    s.Type = {type, true};
    s.Timing = {timing, true};
    return s;
}

} // namespace

TEST(CodeTables, NamesGiveTheLibraryCodes)
{
    struct Case {
        std::string name;
        std::int32_t colourTemperature, gamma, gamut;
    };
    // Names must match exactly: "rec709" in lower case and "sRGB " with a trailing space give 0 in
    // the three tables, as the empty name does. A name may be known to one table and not to
    // another, as "Paper" is for gamma alone.
    const std::vector<Case> cases = {
        {"Adobe RGB", DXC_CT_ADOBE_RGB, 256, 2},
        {"sRGB", DXC_CT_SRGB, 257, 3},
        {"EBU", DXC_CT_EBU, 258, 4},
        {"REC709", DXC_CT_REC709, 259, 5},
        {"REC1886", 0x1000FFD4, 260, 6},
        {"SMPTE-C", DXC_CT_SMPTEC, 261, 7},
        {"DCI", 0x1000FFD6, 262, 8},
        {"REC2020", DXC_CT_REC2020, 264, 9},
        {"D50", DXC_CT_D50, 0, 0},
        {"D65", DXC_CT_D65, 0, 0},
        {"Native", DXC_CT_NATIVE, 0, 1},
        {"User", DXC_CT_USER, 254, 0},
        {"Standard", DXC_CT_STANDARD, 253, 0},
        {"Paper", 0, 263, 0},
        {"HLG", 0, 273, 0},
        {"rec709", 0, 0, 0},
        {"", 0, 0, 0},
        {"sRGB ", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CODE(c.colourTemperature, dev::ColorTemperatureIndexFromString(c.name));
        // The clipping text must not matter for these names: "sRGB" gives 257, not the 268 that
        // PQ_300 would select for "PQ".
        EXPECT_EQ(dev::GammaIndexFromString(c.name, "PQ_300"), c.gamma);
        EXPECT_EQ(dev::GamutIndexFromString(c.name), c.gamut);
    }
}

TEST(CodeTables, PQTakesItsCodeFromTheClippingText)
{
    // For PQ the five known clipping texts give 268 to 272. A text that belongs to HLG, or none,
    // gives 0 and no default level.
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"PQ_300", 268}, {"PQ_500", 269}, {"PQ_1000", 270}, {"PQ_4000", 271}, {"PQ_10000", 272}, {"HLG_On", 0}, {"", 0},
    };
    for (const auto& [clipping, code] : cases) {
        SCOPED_TRACE(clipping);
        EXPECT_EQ(dev::GammaIndexFromString("PQ", clipping), code);
        tw::TargetSetting::gamma_t::gamma_color curve;
        curve.Type = "PQ";
        EXPECT_EQ(dev::GetGammaEnumSelfV5(curve, clipping), code);
    }
    EXPECT_EQ(dev::GammaIndexFromString("HLG", "anything"), 273);
    // The V5 lookup knows fewer types than the name table: "sRGB" gives 0 here but 257 from
    // GammaIndexFromString. Formula and Lut curves also have no code, whatever the clipping text
    // says.
    const std::vector<std::pair<std::string, std::int32_t>> types = {
        {"LStar", 240}, {"HLG", 273}, {"Formula", 0}, {"Lut", 0}, {"sRGB", 0}};
    for (const auto& [type, code] : types) {
        tw::TargetSetting::gamma_t::gamma_color curve;
        curve.Type = type;
        EXPECT_EQ(dev::GetGammaEnumSelfV5(curve, "PQ_1000"), code) << type;
    }
}

TEST(CodeTables, SmallMappings)
{
    // Values 0 to 2 pass through, and anything tested above 2 falls back to 0.
    for (const auto& [value, state] : std::vector<std::pair<unsigned, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {99, 0}})
        EXPECT_EQ(dev::KeyLockStateFromValue(value), state) << value;

    // This numbering starts at 1 and goes up in steps of 0.1, so value 9 is 1.4 + 8 * 0.1 = 2.2.
    // Values 0 and 18 lie just outside the range and give 0.0.
    const std::vector<std::pair<unsigned, double>> enums = {{1, 1.4}, {9, 2.2}, {17, 3.0}, {0, 0.0}, {18, 0.0}};
    for (const auto& [value, gamma] : enums)
        EXPECT_DOUBLE_EQ(dev::GammaFromSelfCalibrationGammaEnum(value), gamma) << value;
    // The index form starts at 0, so 2.2 is index 8 here and enum value 9 above. It also ends
    // earlier: 13 is 2.7 and 14 already gives 0.0.
    const std::vector<std::pair<unsigned, double>> indices = {{0, 1.4}, {8, 2.2}, {13, 2.7}, {14, 0.0}};
    for (const auto& [value, gamma] : indices)
        EXPECT_DOUBLE_EQ(dev::GammaFromSelfCalibrationGammaIndex(value), gamma) << value;

    // The code is (hundredths - 100) / 10, so 120 gives 2. A value between two steps, such as 125,
    // is refused and not rounded.
    const std::vector<std::pair<unsigned, std::int32_t>> hlg = {{100, 0},
                                                                {110, 1},
                                                                {120, 2},
                                                                {130, 3},
                                                                {140, 4},
                                                                {150, 5},
                                                                {125, kDeviceFailure},
                                                                {160, kDeviceFailure},
                                                                {0, kDeviceFailure}};
    for (const auto& [hundredths, value] : hlg) {
        SCOPED_TRACE(hundredths);
        EXPECT_CODE(value, dev::GetHLGSystemGammaEnum(hundredths));
        // The reverse lookup is also fed the failure code, which must come back as 0 and not as
        // some gamma.
        EXPECT_EQ(dev::GetHLGSystemGammaValue(value), value == kDeviceFailure ? 0 : static_cast<int>(hundredths));
    }
    EXPECT_EQ(dev::GetHLGSystemGammaValue(6), 0);
}

TEST(LibraryRecords, ResultSettingAndMonitorParameterCarryTheSameValues)
{
    DxCtrlSelfCalibrationResultSetting setting;
    std::memset(&setting, 0, sizeof setting);
    setting.brightness = 40;
    setting.contrast = 50;
    // The matrix is 3 by 3 in one array, so indices 0, 4 and 8 form the diagonal with the red,
    // green and blue gains.
    setting.gainMatrix[0] = 0.9;
    setting.gainMatrix[1] = 5.0; // off the diagonal: not carried
    setting.gainMatrix[4] = 0.8;
    setting.gainMatrix[8] = 0.7;
    const double emulation[9] = {0.9, 0.1, 0, 0.05, 0.95, 0, 0, -0.02, 1.02};
    std::memcpy(setting.emulationMatrix, emulation, sizeof emulation);

    const tw::MonitorParameter parameter = dev::MonitorParameterWithResultSetting(setting);
    EXPECT_EQ(parameter.Brightness.value, 40u);
    EXPECT_TRUE(parameter.Brightness.present && parameter.Contrast.present);
    EXPECT_EQ(parameter.Contrast.value, 50u);
    EXPECT_NEAR(parameter.redGain_x(), 0.9, 1e-6);
    EXPECT_NEAR(parameter.blueGain_x(), 0.7, 1e-6);

    // The way back is checked by offset: two 32-bit integers at 0 and 4, the gain matrix from 8
    // and the emulation matrix from 80, eight bytes per element. Gain index 4 is thus at 8 + 4 * 8
    // = 40.
    const DxCtrlSelfCalibrationResultSetting back = dev::ResultSettingWithMonitorParameter(parameter);
    EXPECT_EQ(at<std::int32_t>(back, 0), 40);
    EXPECT_EQ(at<std::int32_t>(back, 4), 50);
    EXPECT_NEAR(at<double>(back, 8), 0.9, 1e-6);
    EXPECT_NEAR(at<double>(back, 40), 0.8, 1e-6);
    EXPECT_NEAR(at<double>(back, 72), 0.7, 1e-6);
    // These are the six elements off the diagonal. Offset 16 is index 1, where the 5.0 set above
    // must have been dropped.
    for (std::size_t offset : {16, 24, 32, 48, 56, 64})
        EXPECT_EQ(at<double>(back, offset), 0.0) << offset;
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(at<double>(back, 80 + 8 * i), emulation[i], 2e-6) << i;

    // Anything but nine emulation values gives the identity.
    tw::MonitorParameter eight = parameter;
    // The eight values left are still the real ones. Index 1 held 0.1 and must now be 0.0, which
    // shows that a short matrix is discarded as a whole and not filled up.
    eight.EmulationMatrix.value.resize(8);
    const DxCtrlSelfCalibrationResultSetting identity = dev::ResultSettingWithMonitorParameter(eight);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(identity.emulationMatrix[i], i % 4 == 0 ? 1.0 : 0.0) << i;
}

// The record is packed: each colour slot takes 140 bytes, with x at 80 and y at 88 inside it.
// White starts at 12, and red, green and blue at 160, 300 and 440, which puts the gamma code at
// 440 + 140 = 580.
TEST(LibraryRecords, TargetV3HasThePartsAtTheirOffsets)
{
    const DxCtrlSelfCalibrationTargetV3 v3 = dev::TargetV3WithTargetSetting(target());
    const std::vector<std::uint8_t> bytes = bytesOf(v3);
    // The first four bytes and the three after the clipping flag at 584 must be zero, not leftover
    // memory.
    for (std::size_t i : {0, 1, 2, 3, 585, 586, 587})
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(at<double>(v3, 4), 120.0);
    EXPECT_DOUBLE_EQ(at<double>(v3, 12 + 80), 0.3127);
    EXPECT_DOUBLE_EQ(at<double>(v3, 12 + 88), 0.3290);
    EXPECT_EQ(at<double>(v3, 12 + 56), 0.0); // only the chromaticity is set
    EXPECT_EQ(at<std::uint32_t>(v3, 152), 6500u);
    EXPECT_EQ(at<std::uint32_t>(v3, 156), 255u);
    EXPECT_DOUBLE_EQ(at<double>(v3, 160 + 80), 0.64);
    EXPECT_DOUBLE_EQ(at<double>(v3, 300 + 88), 0.6);
    EXPECT_DOUBLE_EQ(at<double>(v3, 440 + 80), 0.15);
    // Formula 220 gives (220 - 140) / 10 + 1 = 9, the same numbering that
    // GammaFromSelfCalibrationGammaEnum reads back as 2.2.
    EXPECT_EQ(at<std::uint32_t>(v3, 580), 9u);
    EXPECT_EQ(bytes[584], 1);

    struct Case {
        const char* what;
        std::string type;
        unsigned formula, temperature, clipping;
        bool native;
        std::uint32_t gammaCode, colourTemperature, gamut;
    };
    // Formulas get a code from 1 to 17 if they fall on a step of ten between 140 and 300, while
    // 225 and 310 give 255. A temperature of 0 is replaced by the code 0x1000FFFD. PQ has no code
    // in this record and gives 0.
    const std::vector<Case> cases = {
        {"formula 1.4", "Formula", 140, 6500, 1, false, 1, 6500, 255},
        {"formula 3.0", "Formula", 300, 6500, 1, false, 17, 6500, 255},
        {"formula 2.25", "Formula", 225, 6500, 1, false, 255, 6500, 255},
        {"formula 3.1", "Formula", 310, 6500, 1, false, 255, 6500, 255},
        {"L*", "LStar", 0, 6500, 1, false, 240, 6500, 255},
        {"PQ", "PQ", 0, 6500, 1, false, 0, 6500, 255},
        {"no temperature", "Formula", 220, 0, 0, false, 9, 0x1000FFFD, 255},
        {"native gamut", "Formula", 220, 5000, 0, true, 9, 5000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::TargetSetting t = target();
        t.Gamma.value.Red.Type = c.type;
        t.Gamma.value.Red.Formula = c.formula;
        t.WhitePoint.value.Temperature = c.temperature;
        t.Gamut.value.GamutClipping = c.clipping;
        // One primary with y of 0 is enough to turn the gamut code from 255 to 1. The clipping
        // flag is not the cause, since the "no temperature" row also has it off and keeps 255.
        if (c.native)
            t.Gamut.value.Green.y = 0;
        const DxCtrlSelfCalibrationTargetV3 r = dev::TargetV3WithTargetSetting(t);
        EXPECT_EQ(at<std::uint32_t>(r, 580), c.gammaCode);
        EXPECT_EQ(at<std::uint32_t>(r, 152), c.colourTemperature);
        EXPECT_EQ(at<std::uint32_t>(r, 156), c.gamut);
        EXPECT_EQ(bytesOf(r)[584], c.clipping ? 1 : 0);
    }
}

TEST(LibraryRecords, SchedulesHaveTheirBytes)
{
    tw::SelfCalibrationSchedule monthly = schedule(1);
    monthly.IntervalMonth.value = 2;
    monthly.ThWeek.value = 3;
    monthly.Weekday.value = 4;
    monthly.Hour.value = 5;
    monthly.Minute.value = 6;
    DxCtrlSelfCalibrationSchedule v1;
    ASSERT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationSchedule(monthly, v1));
    const std::vector<std::uint8_t> monthlyBytes = bytesOf(v1);
    // Compares the first 12 of the 16 bytes. Timing starts at byte 0 and kind at byte 4, where
    // monthly is 0. From byte 6 follow interval month, week, weekday, hour and minute.
    const std::vector<std::uint8_t> agentPart(monthlyBytes.begin(), monthlyBytes.begin() + 12);
    EXPECT_EQ(agentPart, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 2, 3, 4, 5, 6, 0}));
    DxCtrlSelfCalibrationScheduleV2 v2;
    ASSERT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationScheduleV2(monthly, v2));
    // The second form gives the fields fixed places: timing at 0, kind at 4, year at 8, month at
    // 10, day at 11, week at 12, weekday at 16, hour at 20, minute at 21 and interval hours at 24.
    // Bytes not set here must be zero, including kind, which is 0 for monthly.
    std::vector<std::uint8_t> expected(28, 0);
    expected[0] = 1;
    expected[10] = 2;
    expected[12] = 3;
    expected[16] = 4;
    expected[20] = 5;
    expected[21] = 6;
    EXPECT_EQ(bytesOf(v2), expected);

    using S = tw::SelfCalibrationSchedule;
    struct Case {
        const char* what;
        unsigned type;
        std::string timing;
        tw::property<unsigned> S::*field; // the one field set, to value
        unsigned value;
        std::int32_t v2Kind;
        std::size_t v2Offset, v2Width;
        std::int64_t v2Value;
    };
    // Types 0 to 3 are lowered by one, so weekly 2 becomes 1 and no kind becomes -1, while 17 and
    // above keep their number. Several fields share a byte: month, month of quarter and month of
    // half year all go to byte 10. Unknown kinds are still accepted, but their month of 7 is not
    // stored.
    const std::vector<Case> cases = {
        {"weekly", 2, "Immediate", &S::IntervalWeek, 4, 1, 12, 1, 4},
        {"interval hours", 3, "", &S::IntervalHour, 4464, 2, 24, 4, 4464},
        {"one date", 17, "other", &S::Year, 2024, 17, 8, 2, 2024},
        {"one date's day", 17, "other", &S::Day, 29, 17, 11, 1, 29},
        {"interval hours, 32 bits", 31, "PowerSave", &S::IntervalHour, 70000, 31, 24, 4, 70000},
        {"daily", 32, "PowerSave", &S::Minute, 45, 32, 21, 1, 45},
        {"weekday", 33, "PowerSave", &S::Weekday, 6, 33, 16, 4, 6},
        {"week of month", 50, "PowerSave", &S::ThWeek, 5, 50, 12, 1, 5},
        {"month of quarter", 51, "PowerSave", &S::MonthOfQuarter, 2, 51, 10, 1, 2},
        {"month of half year", 52, "PowerSave", &S::MonthOfBiannual, 5, 52, 10, 1, 5},
        {"month", 53, "PowerSave", &S::Month, 11, 53, 10, 1, 11},
        {"unknown kind", 99, "PowerSave", &S::Month, 7, 99, 10, 1, 0},
        {"no kind", 0, "PowerSave", &S::Month, 7, -1, 10, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::SelfCalibrationSchedule s = schedule(c.type, c.timing);
        (s.*c.field).value = c.value;
        DxCtrlSelfCalibrationScheduleV2 r;
        ASSERT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationScheduleV2(s, r));
        // Timing texts other than the two known ones, the empty one included, give 0 and no error.
        const std::int32_t timing = c.timing == "PowerSave" ? 1 : c.timing == "Immediate" ? 2 : 0;
        EXPECT_EQ(at<std::int32_t>(r, 0), timing);
        EXPECT_EQ(at<std::int32_t>(r, 4), c.v2Kind);
        // The wide zero start lets one variable take fields of 1, 2 or 4 bytes. The copy fills the
        // low bytes first, so this comparison needs a little-endian machine.
        std::int64_t stored = 0;
        std::memcpy(&stored, reinterpret_cast<const std::uint8_t*>(&r) + c.v2Offset, c.v2Width);
        EXPECT_EQ(stored, c.v2Value);
    }

    // The first form: interval hours in bytes 6 and 7, the weekly fields from byte 6.
    tw::SelfCalibrationSchedule hours = schedule(3);
    hours.IntervalHour.value = 4464;
    ASSERT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationSchedule(hours, v1));
    EXPECT_EQ(v1.kind, 2);
    EXPECT_EQ(at<std::uint16_t>(v1, 6), 4464);
    tw::SelfCalibrationSchedule weekly = schedule(2, "Immediate");
    weekly.IntervalWeek.value = 2;
    weekly.Weekday.value = 6;
    weekly.Hour.value = 23;
    weekly.Minute.value = 59;
    ASSERT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationSchedule(weekly, v1));
    const std::vector<std::uint8_t> weeklyBytes = bytesOf(v1);
    const std::vector<std::uint8_t> weeklyPart(weeklyBytes.begin(), weeklyBytes.begin() + 12);
    // Weekly has no month, so its fields move up by one byte: byte 7 is the weekday 6 here but the
    // week of the month in the monthly form. A reader of this record must look at the kind first.
    EXPECT_EQ(weeklyPart, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 2, 6, 23, 59, 0, 0}));
}

TEST(LibraryRecords, ScheduleValuesThatDoNotFitAreRefused)
{
    struct Case {
        const char* what;
        unsigned type;
        tw::property<unsigned> tw::SelfCalibrationSchedule::*field;
        unsigned value;
        bool firstForm; // the first form has the kind too
    };
    using S = tw::SelfCalibrationSchedule;
    // The limits are those of the value or of its field: hour 24 and minute 60 are one past the
    // end, and 256 no longer fits a byte. Interval hours of 70000 are refused for type 3 even in
    // the second form, which has 32 bits for them and takes the same number for type 31.
    const std::vector<Case> cases = {
        {"hour 300", 1, &S::Hour, 300, true},
        {"hour 24", 2, &S::Hour, 24, true},
        {"minute 60", 1, &S::Minute, 60, true},
        {"weekday 8", 2, &S::Weekday, 8, true},
        {"interval month 256", 1, &S::IntervalMonth, 256, true},
        {"interval week 256", 2, &S::IntervalWeek, 256, true},
        {"interval hours 70000", 3, &S::IntervalHour, 70000, true},
        {"year 65536", 17, &S::Year, 65536, false},
        {"day 256", 17, &S::Day, 256, false},
        {"hour 25, daily", 32, &S::Hour, 25, false},
        {"weekday 9, weekly", 33, &S::Weekday, 9, false},
        {"month of quarter 300", 51, &S::MonthOfQuarter, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::SelfCalibrationSchedule s = schedule(c.type);
        (s.*c.field).value = c.value;
        DxCtrlSelfCalibrationScheduleV2 v2;
        // The pattern makes any write visible. A refused schedule must leave the caller's record
        // as it was, so the checks have to run before the first byte is stored.
        std::memset(&v2, 0xAB, sizeof v2);
        EXPECT_CODE(kDeviceOutOfRange, dev::ScheduleWithSelfCalibrationScheduleV2(s, v2));
        EXPECT_EQ(bytesOf(v2), std::vector<std::uint8_t>(28, 0xAB));
        if (c.firstForm) {
            DxCtrlSelfCalibrationSchedule v1;
            std::memset(&v1, 0xAB, sizeof v1);
            EXPECT_CODE(kDeviceOutOfRange, dev::ScheduleWithSelfCalibrationSchedule(s, v1));
            EXPECT_EQ(bytesOf(v1), std::vector<std::uint8_t>(16, 0xAB));
        }
    }
    // A field the kind does not use is not looked at.
    tw::SelfCalibrationSchedule hoursOnly = schedule(3);
    hoursOnly.Hour.value = 300;
    DxCtrlSelfCalibrationScheduleV2 v2;
    EXPECT_CODE(kDeviceOk, dev::ScheduleWithSelfCalibrationScheduleV2(hoursOnly, v2));
    // The record was not initialised here, so 0 shows that the conversion clears unused fields. It
    // also rules out a truncated 300, which would read 44.
    EXPECT_EQ(v2.hour, 0);
}

// Holds a V5 target handle on a simulated monitor. The world has to be installed before the handle
// is created, and TearDown releases the handle while the world member still exists.
class V5TargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        twqz_test::WorldBuilder b = device_test::oneMonitor(
            ModelSpec("RK122", R"(modes="preset" presets="7 28")").features("SelfCalibration SelfCalibrationV5"));
        b.hooks(hooks_);
        world_.install(b);
        handle_ = DxCtrlCreateSelfCalTargetV5("10000001", "RK122");
        ASSERT_NE(handle_, nullptr);
        // Starts the journal after the handle is made, so the creating call does not show up among
        // the setter calls that a test compares.
        world_.journal().start();
    }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp has failed, and then the handle is null.
        if (handle_)
            DxCtrlReleaseSelfCalTargetV5(handle_);
    }

    std::string hooks_;
    device_test::DeviceWorld world_;
    DxCtrlSelfCalTargetV5 handle_ = nullptr;
};

TEST_F(V5TargetTest, SettersReceiveTheTarget)
{
    struct Case {
        const char* what;
        std::string brightnessType, blackType;
        unsigned grayBalance;
        double luminance, black;
        std::int32_t priority;
    };
    // "Max" and "Min" replace the number: brightness gives 65535 or 0 although the target still
    // says 120. Gray balance 1 and 2 are passed on as priority 1 and 2, but 3 becomes 0.
    const std::vector<Case> cases = {
        {"values", "Value", "Value", 2, 120.0, 0.5, 2},
        {"max and min", "Max", "Min", 3, 65535.0, 0.0, 0},
        {"min", "Min", "Value", 1, 0.0, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::TargetSetting t = target();
        t.Brightness.value.Type = c.brightnessType;
        t.BlackLevel.value.Type = c.blackType;
        t.GrayBalance.value = c.grayBalance;
        // All cases fill the same handle, so each conversion must overwrite what the one before it
        // left there.
        ASSERT_CODE(kDeviceOk, dev::TargetV5WithTargetSetting(t, &handle_));
        double value = -1;
        DxCtrlSelfCalTargetV5GetLuminance(handle_, &value);
        EXPECT_EQ(value, c.luminance);
        DxCtrlSelfCalTargetV5GetBlackLuminance(handle_, &value);
        EXPECT_DOUBLE_EQ(value, c.black);
        std::int32_t number = -1;
        DxCtrlSelfCalTargetV5GetCalPriority(handle_, &number);
        EXPECT_EQ(number, c.priority);
        DxCtrlSelfCalTargetV5GetColorTemperature(handle_, &number);
        EXPECT_EQ(number, 6500);
        DxCtrlSelfCalTargetV5GetColorGamut(handle_, &number);
        EXPECT_EQ(number, 255);
        DxCtrlSelfCalTargetV5GetHLGSystemGamma(handle_, &number);
        EXPECT_EQ(number, 2);
        DxCtrlSelfCalTargetV5GetGammaValue(handle_, &value);
        EXPECT_DOUBLE_EQ(value, 2.2);
        colour white{};
        DxCtrlSelfCalTargetV5GetWhite(handle_, &white);
        EXPECT_DOUBLE_EQ(white.x, 0.3127);
        EXPECT_DOUBLE_EQ(white.y, 0.3290);
        bool on = false;
        DxCtrlSelfCalTargetV5GetHLGClipping(handle_, &on);
        EXPECT_TRUE(on);
    }
    // A curve without a formula sets the gamma index instead, also when it is 0.
    tw::TargetSetting pq = target();
    pq.Gamma.value.Red.Type = "PQ";
    pq.Gamma.value.PQHLGClipping = "PQ_1000";
    // Starts the journal anew, because the cases above did set a gamma value and would spoil the
    // count of zero.
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, dev::TargetV5WithTargetSetting(pq, &handle_));
    EXPECT_EQ(world_.journal().count("DxCtrlSelfCalTargetV5SetGammaValue"), 0);
    std::int32_t index = -1;
    DxCtrlSelfCalTargetV5GetGammaIndex(handle_, &index);
    EXPECT_EQ(index, 270);
}

// Adds a fault on the first call that sets the white point. The hooks are filled in the
// constructor because SetUp, which runs after it, hands them to the world.
class V5TargetFailureTest : public V5TargetTest {
protected:
    V5TargetFailureTest()
    {
        hooks_ = R"(<fault function="DxCtrlSelfCalTargetV5SetWhite" call="1" code=")" +
                 twqz_test::hexCode(DXC_E_FAILURE) + R"("/>)";
    }
};

TEST_F(V5TargetFailureTest, TheFirstFailingSetterEndsIt)
{
    device_test::LogCapture log;
    EXPECT_CODE(DXC_E_FAILURE, dev::TargetV5WithTargetSetting(target(), &handle_));
    // The list is both the order of the setters and the proof of the early end: luminance and
    // black level go through, white fails, and no later setter or release is called.
    EXPECT_EQ(world_.journal().functions("DxCtrlSelfCalTargetV5"),
              (std::vector<std::string>{"DxCtrlSelfCalTargetV5SetLuminance", "DxCtrlSelfCalTargetV5SetBlackLuminance",
                                        "DxCtrlSelfCalTargetV5SetWhite"}));
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix of
    // the line.
    EXPECT_EQ(log.lines()[0].rfind("<Monitor> Error at: ", 0), 0u);
}

TEST(DataRecords, ClippingColourTakesTheReferenceLuminance)
{
    colour reference{};
    reference.Y = 100;
    colour source{};
    source.x = 0.64;
    source.y = 0.33;
    const colour c = dev::GetClippingGamutColour(reference, source);
    // X is x * Y / y = 0.64 * 100 / 0.33, and Z is (1 - x - y) * Y / y = 0.03 * 100 / 0.33. Only
    // the luminance of the reference is used, as its other fields are zero.
    EXPECT_NEAR(c.X, 193.9394, 5e-5);
    EXPECT_DOUBLE_EQ(c.Y, 100.0);
    EXPECT_NEAR(c.Z, 9.0909, 5e-5);
    EXPECT_EQ(c.L, 0.0);
    // With y of 0 the division is not possible. The result is then the plain chromaticity, with Z
    // as 1 - 0.64 - 0 = 0.36, and the reference luminance is not used.
    source.y = 0;
    const colour flat = dev::GetClippingGamutColour(reference, source);
    EXPECT_DOUBLE_EQ(flat.X, 0.64);
    EXPECT_DOUBLE_EQ(flat.Y, 0.0);
    EXPECT_DOUBLE_EQ(flat.Z, 0.36);
}

TEST(DataRecords, BasicDataFillsTheNamedFields)
{
    colour correlation{};
    correlation.X = 95.0;
    correlation.Y = 100.0;
    correlation.Z = 108.0;
    colour calibrated{};
    calibrated.X = 94.5;
    calibrated.Y = 99.0;
    calibrated.Z = 107.0;
    // Both builders must fill the record alike; among the checked fields only the sensor ID
    // differs, 301 or 304.
    for (const auto& [ifs, id] : std::vector<std::pair<bool, unsigned>>{{false, 301}, {true, 304}}) {
        SCOPED_TRACE(id);
        const tw::BasicData d = ifs ? dev::BasicDataWithColourIFSv3(1234, correlation, calibrated)
                                    : dev::BasicDataWithColour(1234, correlation, calibrated);
        EXPECT_EQ(d.UsageHours.value, 1234u);
        EXPECT_EQ(d.ColorSensorID.value, id);
        EXPECT_EQ(d.ColorSensorName.value, "Built-In");
        EXPECT_EQ(d.ReferenceColorSensorName.value, "");
        EXPECT_EQ(d.Software.value, "1.0.13.0");
        for (bool present :
             {d.UsageHours.present, d.UsageMinutes.present, d.ColorSensorID.present, d.ColorSensorName.present,
              d.ColorSensorCorrection.present, d.ReferenceColorSensorName.present, d.ColorSensorCorrelationID.present,
              d.CorrelationTargetWhite.present, d.JustCalibratedWhite.present, d.BackLightLightingTime.present,
              d.Software.present})
            EXPECT_TRUE(present);
        // Absent is not the same as empty: the reference sensor's name is present with an empty
        // text, while its ID and serial are not present at all.
        EXPECT_FALSE(d.ColorSensorSerial.present || d.ReferenceColorSensorID.present ||
                     d.ReferenceColorSensorSerial.present);
        EXPECT_EQ(d.UsageMinutes.value + d.ColorSensorCorrection.value + d.ColorSensorCorrelationID.value +
                      d.BackLightLightingTime.value,
                  0u);
        EXPECT_NEAR(d.correlationTargetWhite_x().Z, 108.0, 1e-6);
        EXPECT_NEAR(d.justCalibratedWhite_x().X, 94.5, 1e-6);
    }
}

TEST(DataRecords, MeasurementsKeepTheLevelsAsGiven)
{
    const tw::MeasurementDataObject xyz = dev::MeasurementsWithXYZ(255, 128, 0, 95.047, 100.0, 108.883);
    EXPECT_EQ(xyz.RGB, (std::vector<unsigned>{255, 128, 0}));
    // Measured values are stored as integers in millionths, so 95.047 becomes 95047000. The RGB
    // levels are neither scaled nor normalised, and 255 stays 255.
    EXPECT_EQ(xyz.XYZ, (std::vector<int>{95047000, 100000000, 108883000}));
    EXPECT_TRUE(xyz.CMYK.empty() && xyz.CIELAB.empty() && xyz.PQR.empty());
    const tw::MeasurementDataObject pqr = dev::MeasurementsWithPQR(1, 2, 3, 0.5, 0.25, 1.0);
    EXPECT_EQ(pqr.RGB, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(pqr.PQR, (std::vector<int>{500000, 250000, 1000000}));
    EXPECT_TRUE(pqr.XYZ.empty());
}

TEST(DataRecords, OneCurveGoesToAllThreeTargetCurves)
{
    // Both tables are straight ramps from 0 to exactly 1.0, so the last entry of a stored curve is
    // known without computing it.
    std::vector<double> lut256(256), lut1024(1024);
    for (std::size_t i = 0; i < lut1024.size(); ++i)
        lut1024[i] = i / 1023.0;
    for (std::size_t i = 0; i < lut256.size(); ++i)
        lut256[i] = i / 255.0;
    struct Case {
        const char* what;
        std::function<void(tw::ProfileData&)> set;
        std::string type;
        unsigned formula;
        std::size_t lutSize;
    };
    // The profile formula is in millionths, so 2.2 becomes 2200000, unlike the hundredths of a
    // target setting. The 256-level call passes no type and gives "LStar", while the 1024-level
    // call names its type. A table curve keeps formula 0 and a formula curve has an empty table.
    const std::vector<Case> cases = {
        {"formula", [](tw::ProfileData& d) { dev::SetAllCurveWithFormulaToProfileData(2.2, d); }, "Formula", 2200000,
         0},
        {"256 levels", [&](tw::ProfileData& d) { dev::SetAllCurveWithLutToProfileData(lut256.data(), d); }, "LStar", 0,
         256},
        {"1024 levels",
         [&](tw::ProfileData& d) { dev::SetAllCurveWith10bitLutToProfileData(lut1024.data(), d, "Lut"); }, "Lut", 0,
         1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tw::ProfileData data;
        c.set(data);
        for (const auto* curve : {&data.RedTargetCurve, &data.GreenTargetCurve, &data.BlueTargetCurve}) {
            EXPECT_TRUE(curve->present);
            EXPECT_EQ(curve->value.Type, c.type);
            EXPECT_EQ(curve->value.Formula, c.formula);
            EXPECT_EQ(curve->value.Lut.size(), c.lutSize);
        }
        // The formula case has an empty table, and calling back() on an empty vector is undefined.
        if (c.lutSize) {
            EXPECT_NEAR(data.GreenTargetCurve.value.lut_x().back(), 1.0, 1e-6);
        }
    }
}

TEST(ColorModeIndexTest, ReadsTheIndexWithoutAController)
{
    struct Case {
        const char* what;
        ModelSpec model;
        std::string hooks;
        std::int32_t expected;
        unsigned long index;
    };
    // A preset gives its position in the monitor's list: 10 in "7 10 28" is index 1. A preset
    // missing from the list gives the list's length, here 4, which is one past the last valid
    // index, so callers cannot take the result as a valid position unchecked. Numbered modes are
    // returned as they are.
    const std::vector<Case> cases = {
        {"preset listed",
         ModelSpec("RK119", R"(modes="preset" presets="7 10 28")").value("PresetMode", "default=\"10\""), "", kDeviceOk,
         1},
        {"preset not listed",
         ModelSpec("RK119", R"(modes="preset" presets="7 10 28 32")").value("PresetMode", "default=\"4\""), "",
         kDeviceOk, 4},
        {"numbered mode", ModelSpec("RK119", R"(modes="colour" modeCount="4")").value("Mode", "default=\"3\""), "",
         kDeviceOk, 3},
        {"read fails", ModelSpec("RK119", R"(modes="preset" presets="7 10 28")"),
         R"(<fault function="DxCtrlGetPresetMode" call="1" code=")" + twqz_test::hexCode(kDeviceOutOfRange) + R"("/>)",
         kDeviceOutOfRange, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world for each case keeps the fault's call count and the monitor's mode from
        // carrying over.
        device_test::DeviceWorld world;
        twqz_test::WorldBuilder b = device_test::oneMonitor(ModelSpec(c.model).features(""));
        b.hooks(c.hooks);
        world.install(b);
        // The value 99 is no result of the other cases, so finding it after the failed read shows
        // that the output is left alone on error.
        unsigned long index = 99;
        EXPECT_CODE(c.expected, dev::GetColorModeIndex("10000001", "RK119", &index));
        EXPECT_EQ(index, c.index);
    }
}
