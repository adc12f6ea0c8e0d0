// The G5-family controllers reading results back: slot results for the server, the G5 XYZ, calibration-mode results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "data/ResultCodes.h"
#include "data/SelfCalibrationResult.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "device/MonitorControlSelfCalibrationG5.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestMonitors.h"
#include "tw/CalibrationModeResult.h"
#include "tw/CorrelationInfo.h"
#include "tw/MonitorConfiguration.h"
#include "twcommon/ProfileNames.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::data::SelfCalibrationResult;
using tw::netagent::data::SelfCalibrationResultObject;
using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::kDeviceTimeout;
using tw::netagent::device::MonitorControl;
using tw::netagent::device::MonitorControlSelfCalibrationG5;
using namespace device_test::g5;

namespace {

// A library code the agent passes on as it came.
constexpr std::int32_t kLibraryFailure = DXC_E_TOO_SMALL;

// The normalised primary matrix of SMPTE RP 177 scaled to the white's luminance, by Cramer's rule on the
// primaries' XYZ per unit y: the luminances of red, green and blue.
std::vector<double> rp177Luminances(const double (&xy)[4][2], double whiteY)
{
    // Column j holds the XYZ of primary j for a luminance of 1: x / y, 1 and z / y with z = 1 - x
    // - y. For Rec. 709 red that is 1.939, 1 and 0.091.
    double p[3][3];
    for (int j = 0; j < 3; ++j) {
        const double x = xy[j][0], y = xy[j][1];
        p[0][j] = x / y;
        p[1][j] = 1;
        p[2][j] = (1 - x - y) / y;
    }
    // Row 3 of xy is the white. With x 0.3127, y 0.3290 and a luminance of 100 its XYZ is about
    // 95.05, 100 and 108.91.
    const double wx = xy[3][0], wy = xy[3][1];
    const double w[3] = {wx / wy * whiteY, whiteY, (1 - wx - wy) / wy * whiteY};
    // Expansion along the first row.
    auto det = [](const double(&m)[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    // Not zero as long as the three primaries do not lie on one line, which holds for kRec709.
    const double d = det(p);
    std::vector<double> out;
    // Column j is replaced by the white to solve for primary j. Since the middle row of p is all
    // 1, each solution is directly that primary's luminance, and the three add up to whiteY.
    for (int j = 0; j < 3; ++j) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = c == j ? w[r] : p[r][c];
        out.push_back(det(m) / d);
    }
    return out;
}

// Fills in only what a monitor would report as chromaticities and white luminance. The XYZ members
// start at 0, so any other value in them comes from the calculation under test.
DxCtrlSelfCalibrationResultV4 chromaticityResult(const double (&xy)[4][2], double whiteY)
{
    DxCtrlSelfCalibrationResultV4 r{};
    r.whiteLuminance = whiteY;
    // This order of red, green, blue, white is also the row order of the xy arrays and the
    // numbering of the colours in the failure cases.
    colour* colours[4] = {&r.red, &r.green, &r.blue, &r.white};
    for (int i = 0; i < 4; ++i) {
        colours[i]->x = xy[i][0];
        colours[i]->y = xy[i][1];
    }
    return r;
}

constexpr double kRec709[4][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, {0.3127, 0.3290}};

} // namespace

// Each test installs a monitor model in the simulated world and reads results through its
// controller. The stored values are read through the library as well, so a report is compared with
// what the monitor really holds.
class SelfCalibrationG5ResultTest : public ::testing::Test {
protected:
    // Also replaces monitor_, so helpers that use it must run after this call.
    Poco::SharedPtr<MonitorControl> install(const twqz_test::ModelSpec& model, const std::string& hooks = "")
    {
        return installG5(world_, model, hooks, monitor_);
    }

    // Slots 0 and 1 of the colour-mode monitor prepared and calibrated; slot 2 never ran.
    Poco::SharedPtr<MonitorControl> calibratedFlat(const std::string& hooks = "")
    {
        // The hooks go in with the model, before the calibration, and can therefore make the run
        // itself fail.
        auto control = install(g5PlusFlatModel(), hooks);
        monitor_->writeFlatTarget(0, Target{});
        monitor_->writeFlatTarget(1, Target{60000, 1, 100});
        // Slot 2 is neither given a target nor enabled, so the calibration passes it by and it
        // stays in its unset state.
        monitor_->enableFlatSlots({0, 1});
        monitor_->calibrate();
        // Started after the preparation, which is not part of what a test observes.
        world_.journal().start();
        return control;
    }

    // Presets 28 and 29 of a preset-mode monitor prepared and calibrated; 30 never ran.
    Poco::SharedPtr<MonitorControl> calibratedPreset(bool g5, const std::string& hooks = "")
    {
        auto control = install(g5 ? g5Model() : g5PlusModel(), hooks);
        // Sub-index 0 is used for both generations, and it is also where presetResult reads the
        // stored values for comparison.
        monitor_->writePresetTarget(28, 0, Target{});
        monitor_->writePresetTarget(29, 0, Target{60000, 1, 100});
        monitor_->enablePresets({28, 29});
        monitor_->calibrate();
        world_.journal().start();
        return control;
    }

    // Declared before monitor_, so it is destroyed after it.
    device_test::DeviceWorld world_;
    std::unique_ptr<G5Monitor> monitor_;
};

// The report has one entry per colour mode in slot order and ends with the standard mode. The
// three slots cover two calibrated ones and one that never ran.
TEST_F(SelfCalibrationG5ResultTest, ColourModeMonitorReportsEachModeSlotThenTheStandardMode)
{
    auto control = calibratedFlat();
    SelfCalibrationResult result;
    result.items.value.resize(7); // replaced, not added to
    ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
    const auto& items = result.items.value;
    ASSERT_EQ(items.size(), 4u);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(items[i].StandardMode) << i;
        EXPECT_EQ(items[i].Index, i);
        // The default Target carries the same ID 60000 as the one spelled out for slot 1. The
        // unprepared slot 2 reports 0.
        EXPECT_EQ(items[i].TargetID, i < 2 ? 60000u : 0u);
    }
    EXPECT_TRUE(items[3].StandardMode);
    EXPECT_EQ(items[3].Availability, 0u);
    EXPECT_TRUE(items[3].MeasurementData.items.value.empty());

    // What the panel measured, in the order white, red, green, blue.
    for (int slot : {0, 1}) {
        const DxCtrlSelfCalibrationResultV4 stored = monitor_->flatResult(slot);
        const auto& m = items[static_cast<std::size_t>(slot)].MeasurementData.items.value;
        EXPECT_EQ(items[static_cast<std::size_t>(slot)].ResultCode, 0u);
        ASSERT_EQ(m.size(), 4u);
        EXPECT_EQ(m[0].RGB, (std::vector<unsigned>{255, 255, 255}));
        // The report holds XYZ as whole millionths, so the stored doubles are converted before the
        // comparison.
        EXPECT_EQ(m[0].XYZ, millionths(stored.white));
        EXPECT_EQ(m[1].XYZ, millionths(stored.red));
        EXPECT_EQ(m[2].XYZ, millionths(stored.green));
        EXPECT_EQ(m[3].XYZ, millionths(stored.blue));
        EXPECT_NE(items[static_cast<std::size_t>(slot)].Date, "");
    }
    // Slot 1 was prepared for 100 cd/m2, which shows that the two slots do not share a result.
    EXPECT_NEAR(monitor_->flatResult(1).white.Y, 100, 5);
    // Never calibrated: no measurements, no date, the unset execution time reported as 0.
    EXPECT_EQ(items[2].ResultCode, 0xFFFFu);
    EXPECT_TRUE(items[2].MeasurementData.items.value.empty());
    EXPECT_EQ(items[2].Date, "");
    EXPECT_EQ(items[2].UsageTime, 0u);
}

TEST_F(SelfCalibrationG5ResultTest, ColourModeMonitorWithoutModesReportsTheStandardModeOnly)
{
    // The call for the mode count answers with code 0 but yields no modes. That is not an error,
    // and the report shrinks to the standard mode.
    auto control = install(g5PlusFlatModel(), device_test::fault("DxCtrlGetModeCount", 0));
    SelfCalibrationResult result;
    ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
    ASSERT_EQ(result.items.value.size(), 1u);
    EXPECT_TRUE(result.items.value[0].StandardMode);
}

// The code of a failed calibration is data in the slot's entry. Reading the report still succeeds,
// and the failed entry comes without measurements.
TEST_F(SelfCalibrationG5ResultTest, AFailedRunGivesItsCodeAndNoMeasurements)
{
    // The first calibration run is the one of slot 0, so the code turns up in entry 0.
    auto control = calibratedFlat(R"(<fault function="SelfCalibration" call="1" code="0x00000005"/>)");
    SelfCalibrationResult result;
    ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
    ASSERT_EQ(result.items.value.size(), 4u);
    EXPECT_EQ(result.items.value[0].ResultCode, 5u);
    EXPECT_TRUE(result.items.value[0].MeasurementData.items.value.empty());
}

// A date needs every field set and has to exist in the calendar. One unset field or 30 February
// gives an empty string, not an error.
TEST_F(SelfCalibrationG5ResultTest, ResultTimesAsDates)
{
    struct Case {
        const char* what;
        DxCtrlSelfCalibrationClockTime time;
        const char* date;
    };
    const std::vector<Case> cases = {
        {"a time", {2023, 11, 5, 7, 30}, "2023-11-05 07:30:00"},
        {"minute unset", {2023, 11, 5, 7, 0xFF}, ""},
        {"year unset", {0xFFFF, 11, 5, 7, 30}, ""},
        {"no such day", {2023, 2, 30, 7, 30}, ""},
    };
    for (const bool flat : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (flat ? " colour modes" : " presets"));
            auto control = install(flat ? g5PlusFlatModel() : g5PlusModel());
            if (flat)
                ASSERT_EQ(DxCtrlSetSelfTargetIndex(monitor_->s(), monitor_->p(), 0), 0);
            else
                ASSERT_EQ(DxCtrlSetSelfIndex(monitor_->s(), monitor_->p(), DxCtrlPresetMode{28}, 0), 0);
            // The setter names no slot and writes to the selected one, hence the selection just
            // before it. Both kinds of monitor report that slot as entry 0.
            ASSERT_EQ(DxCtrlSetSelfCalibrationResultTime(monitor_->s(), monitor_->p(), c.time), 0);
            SelfCalibrationResult result;
            // Unset fields on a slot that never ran no longer fail the report on any generation.
            ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
            EXPECT_EQ(result.items.value.at(0).Date, c.date);
            // The neighbouring slot was given no time, so a date here would mean that the slots
            // are mixed up.
            EXPECT_EQ(result.items.value.at(1).Date, "");
        }
    }
}

TEST_F(SelfCalibrationG5ResultTest, UnsetExecutionTimeByGeneration)
{
    for (const bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "colour modes" : "presets");
        auto control = install(flat ? g5PlusFlatModel() : g5PlusModel());
        SelfCalibrationResult result;
        ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
        // 4294967295 is 0xFFFFFFFF, the unset value. The colour-mode generation turns it into 0,
        // and the G5Plus passes it on.
        EXPECT_EQ(result.items.value.at(0).UsageTime, flat ? 0u : 4294967295u);
    }
}

// Both preset generations give the same list of entries but differ in where availability,
// execution time and XYZ come from.
TEST_F(SelfCalibrationG5ResultTest, PresetMonitorsReportPresets28To30ThenTheStandardMode)
{
    for (const bool g5 : {true, false}) {
        SCOPED_TRACE(g5 ? "G5" : "G5Plus");
        auto control = calibratedPreset(g5);
        // Flag 1 (preset 29) off and 15 on; the G5 takes availability from the flags, the G5Plus from the target.
        std::vector<signed char> flags(16, 0);
        // The flags are changed after the calibration, so they affect only the report and not
        // which presets ran.
        flags[0] = 1;
        flags[15] = 1;
        ASSERT_EQ(DxCtrlSetEnableSelfCalibrationMode(monitor_->s(), monitor_->p(), flags.data(), 16), 0);
        SelfCalibrationResult result;
        ASSERT_CODE(kDeviceOk, control->getSelfCalibrationResultData(result));
        const auto& items = result.items.value;
        ASSERT_EQ(items.size(), 4u);
        // Presets 28, 29, 30 stand at list positions 2, 3, 4.
        for (unsigned i = 0; i < 3; ++i)
            EXPECT_EQ(items[i].Index, i + 2);
        // Preset 29 has an active target but its flag is off, so the two sources disagree: the G5
        // reports 0 and the G5Plus 1.
        EXPECT_EQ(items[1].Availability, g5 ? 0u : 1u);
        EXPECT_EQ(items[2].Availability, g5 ? 0u : 0u);
        EXPECT_TRUE(items[3].StandardMode);
        EXPECT_EQ(items[3].Availability, 1u);
        EXPECT_EQ(items[3].UsageTime, g5 ? 0u : 4294967295u);
        EXPECT_EQ(items[0].ResultCode, 0u);
        ASSERT_EQ(items[0].MeasurementData.items.value.size(), 4u);
        EXPECT_EQ(items[2].ResultCode, 0xFFFFu);
        EXPECT_TRUE(items[2].MeasurementData.items.value.empty());
        const DxCtrlSelfCalibrationResultV4 stored = monitor_->presetResult(28, 0);
        if (g5) {
            // The G5 report carries the XYZ it computed from the chromaticities and the white luminance.
            const auto& m = items[0].MeasurementData.items.value;
            // XYZ[1] is Y, and dividing by 1e6 turns the millionths back into cd/m2.
            EXPECT_NEAR(m[0].XYZ[1] / 1e6, stored.whiteLuminance, 1e-5);
            // The luminances of the three primaries add up to that of the white, which holds for
            // computed values but not exactly for measured ones.
            EXPECT_NEAR((m[1].XYZ[1] + m[2].XYZ[1] + m[3].XYZ[1]) / 1e6, stored.whiteLuminance, 1e-4);
        } else {
            EXPECT_EQ(items[0].MeasurementData.items.value[1].XYZ, millionths(stored.red));
        }
    }
}

// The entries are added one by one, so what was read before the failure remains in the result
// although the call returns an error.
TEST_F(SelfCalibrationG5ResultTest, AFailureOnTheSecondSlotKeepsTheFirstAndIsLogged)
{
    device_test::LogCapture log;
    // The second selection is the one for preset 29, so only the entry of preset 28 is complete.
    auto control = install(g5PlusModel(), device_test::fault("DxCtrlSetSelfIndex", kLibraryFailure, 2));
    SelfCalibrationResult result;
    EXPECT_CODE(kLibraryFailure, control->getSelfCalibrationResultData(result));
    EXPECT_EQ(result.items.value.size(), 1u);
    const std::string expected = std::string("<Monitor> ") + kG5Plus.product + "(" + kG5Plus.serial +
                                 ") Cannot get SelfCalibration result " + std::to_string(kLibraryFailure) + ".";
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
}

TEST(SelfCalibrationG5XYZTest, Rec709PrimariesShareTheWhiteAsRp177Says)
{
    DxCtrlSelfCalibrationResultV4 r = chromaticityResult(kRec709, 100);
    // The result is changed in place: the call reads the chromaticities and the white luminance
    // and fills in the XYZ of all four colours.
    ASSERT_CODE(kDeviceOk,
                MonitorControlSelfCalibrationG5(kG5.serial, kG5.product).calclateSelfCalibrationResultXYZ(r));
    const std::vector<double> expected = rp177Luminances(kRec709, 100);
    // The rounded Rec. 709 luminance shares for a white of 100. The tighter comparison below uses
    // values worked out separately by rp177Luminances.
    EXPECT_NEAR(r.red.Y, 21.26, 0.01);
    EXPECT_NEAR(r.green.Y, 71.52, 0.01);
    EXPECT_NEAR(r.blue.Y, 7.22, 0.01);
    EXPECT_NEAR(r.red.Y, expected[0], 1e-9);
    EXPECT_NEAR(r.green.Y, expected[1], 1e-9);
    EXPECT_NEAR(r.blue.Y, expected[2], 1e-9);
    EXPECT_NEAR(r.red.Y + r.green.Y + r.blue.Y, 100, 1e-9);
    // The XYZ of the primaries add up to the white's.
    EXPECT_NEAR(r.red.X + r.green.X + r.blue.X, r.white.X, 1e-9);
    EXPECT_NEAR(r.red.Z + r.green.Z + r.blue.Z, r.white.Z, 1e-9);
    // 0.3127 / 0.3290 * 100 is about 95.05.
    EXPECT_NEAR(r.white.X, 0.3127 / 0.3290 * 100, 1e-9);
}

// Each case spoils one colour of an otherwise valid set. The call has to refuse it and leave
// zeros, not a NaN or a half-finished result.
TEST(SelfCalibrationG5XYZTest, ChromaticitiesThatGiveNoXYZFailWithoutNaN)
{
    struct Case {
        const char* what;
        int colour; // 0 red, 1 green, 2 blue, 3 white
        double x, y;
    };
    // A y of 0 would be a divisor. The green case is the midpoint of red and blue, ((0.64 + 0.15)
    // / 2, (0.33 + 0.06) / 2) = (0.395, 0.195), so the primaries span no triangle and the
    // equations have no single solution.
    const std::vector<Case> cases = {
        {"white y 0", 3, 0.3127, 0},
        {"red y 0", 0, 0.64, 0},
        {"blue y negative", 2, 0.15, -0.06},
        {"green on the line red-blue", 1, 0.395, 0.195},
        {"green y NaN", 1, 0.30, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double xy[4][2];
        for (int i = 0; i < 4; ++i) {
            xy[i][0] = kRec709[i][0];
            xy[i][1] = kRec709[i][1];
        }
        xy[c.colour][0] = c.x;
        xy[c.colour][1] = c.y;
        DxCtrlSelfCalibrationResultV4 r = chromaticityResult(xy, 100);
        // A leftover value that must be gone afterwards, which proves that a failure sets the XYZ
        // to 0 and does not just leave it alone.
        r.red.X = 7;
        EXPECT_CODE(kDeviceOutOfRange,
                    MonitorControlSelfCalibrationG5(kG5.serial, kG5.product).calclateSelfCalibrationResultXYZ(r));
        for (const colour& v : {r.white, r.red, r.green, r.blue}) {
            EXPECT_EQ(v.X, 0);
            EXPECT_EQ(v.Y, 0);
            EXPECT_EQ(v.Z, 0);
        }
    }
}

// A calibration that reports success can still hold chromaticities that give no XYZ. The G5 then
// fails the whole report.
TEST_F(SelfCalibrationG5ResultTest, G5SlotWhoseSuccessfulResultGivesNoXYZFails)
{
    auto control = calibratedPreset(true);
    DxCtrlSelfCalibrationResultV4 r = monitor_->presetResult(28, 0);
    r.green.y = 0;
    // The setter writes to the selected slot, and the read of preset 28 above is the last call
    // before it that names one.
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(monitor_->s(), monitor_->p(), r), 0);
    SelfCalibrationResult result;
    EXPECT_CODE(kDeviceOutOfRange, control->getSelfCalibrationResultData(result));
    // Preset 28 comes first in the report, so no entry was finished before the failure.
    EXPECT_TRUE(result.items.value.empty());
}

// Each field gets a value other than its default, so one that the assignment forgets shows up.
TEST(SelfCalibrationResultObjectTest, AssignmentCopiesEveryFieldAndTheMeasurementsWhole)
{
    SelfCalibrationResultObject source;
    source.StandardMode = true;
    source.Index = 3;
    source.Availability = 1;
    source.TargetID = 60000;
    source.Date = "2023-11-05 07:30:00";
    source.UsageTime = 77;
    source.ResultCode = 5;
    source.MeasurementData.version = {3, true};
    source.MeasurementData.minorVersion = {4, true};
    source.MeasurementData.supportsHDR = true;
    tw::MeasurementDataObject patch;
    patch.RGB = {255, 0, 0};
    patch.XYZ = {1, 2, 3};
    source.MeasurementData.items = {{patch}, true};

    SelfCalibrationResultObject copy;
    // Three old measurements against one in the source: the list has to be replaced, neither
    // appended to nor overwritten in part.
    copy.MeasurementData.items.value.resize(3);
    SelfCalibrationResultObject& returned = (copy = source);
    EXPECT_EQ(&returned, &copy);
    EXPECT_TRUE(copy.StandardMode);
    EXPECT_EQ(copy.Index, 3u);
    EXPECT_EQ(copy.Availability, 1u);
    EXPECT_EQ(copy.TargetID, 60000u);
    EXPECT_EQ(copy.Date, source.Date);
    EXPECT_EQ(copy.UsageTime, 77u);
    EXPECT_EQ(copy.ResultCode, 5u);
    EXPECT_EQ(copy.MeasurementData.version.value, 3u);
    EXPECT_TRUE(copy.MeasurementData.version.present);
    EXPECT_EQ(copy.MeasurementData.minorVersion.value, 4u);
    EXPECT_TRUE(copy.MeasurementData.supportsHDR);
    ASSERT_EQ(copy.MeasurementData.items.value.size(), 1u);
    EXPECT_EQ(copy.MeasurementData.items.value[0].XYZ, (std::vector<int>{1, 2, 3}));
    // Assigning an object to itself must not empty its measurement list.
    copy = copy;
    EXPECT_EQ(copy.MeasurementData.items.value.size(), 1u);
}
