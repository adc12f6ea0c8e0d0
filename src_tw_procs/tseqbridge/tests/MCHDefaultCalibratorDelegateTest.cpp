/*
 * Runs the default delegate against the simulated monitors and sensors of BridgeWorld. The tests
 * cover where a patch is placed for a sensor, when a monitor counts as being in calibration mode,
 * and what showing, hiding, measuring and correlating do to the devices. A test first puts the
 * monitor or sensor into a known state, then calls the delegate and checks the return code, the
 * device state or the journal of library calls. The journal is started after the preparing writes,
 * so that these are not counted, and injected faults are cleared once they have served.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "tseq/MCResultCodes.h"
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"
#include "tseqbridge/tests/BridgeWorld.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// Exposes the flags a job's subclass works with.
class Delegate : public MCHDefaultCalibratorDelegate {
public:
    bool onProgress(MCProgress, const colour*, const colour*) override { return true; }
    bool checkBrightnessPrecision(double, double) override { return false; }
    // False at first, true after a show and false again after a hide.
    bool saved() const { return colorPatchSaved; }
    // True from construction until a spectroradiometer has been shown an exactly white patch; a
    // hide does not set it again.
    bool pending() const { return syncPending; }
};

struct Rect {
    int x, y, width, height;
};

// Joins the four numbers into one text, so a single failed comparison shows the whole rectangle.
std::string geometry(const DxCtrlColorPatch& p)
{
    return std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) + " " +
           std::to_string(p.height);
}

} // namespace

class DefaultDelegate : public BridgeWorld {};

TEST_F(DefaultDelegate, AnExternalSensorReadsASquareOfAThirdInTheMiddle)
{
    // The side is a third of the height, 2160 / 3 = 720. Centring gives x = (3840 - 720) / 2 =
    // 1560 and y = (2160 - 720) / 2 = 720.
    const DxCtrlColorPatch p =
        MCHDefaultCalibratorDelegate::getPatchData(kSerial, kProduct, colorimeter(), RGBColour{0.5, 0.25, 1.0});
    EXPECT_EQ(geometry(p), "1560 720 720 720"); // 3840 x 2160: side 720
    // Three different channel values, so that swapped or scaled channels would be noticed.
    EXPECT_EQ(p.R, 0.5);
    EXPECT_EQ(p.G, 0.25);
    EXPECT_EQ(p.B, 1.0);
    EXPECT_EQ(p.mode1, 1);
    EXPECT_EQ(p.mode2, 0);
    // Checked at compile time: a change to the record's layout that alters its size stops the
    // build.
    static_assert(sizeof(DxCtrlColorPatch) == 48, "the patch record");
}

TEST_F(DefaultDelegate, ABuiltInSensorReadsItsMeasurementRectangle)
{
    // The order is x, y, width, height, and the patch takes these numbers as they are, with no
    // centring or scaling.
    world_->monitor(kSwingSerial)->set("SensorMeasurementRect", {1180, 20, 200, 110});
    const DxCtrlColorPatch p =
        MCHDefaultCalibratorDelegate::getPatchData(kSwingSerial, kSwingProduct, swingSensor(), RGBColour{1, 1, 1});
    EXPECT_EQ(geometry(p), "1180 20 200 110");
}

TEST_F(DefaultDelegate, WithoutItsRectangleABuiltInSensorGetsHalfTheWidthAroundItsPosition)
{
    // 2560 x 1440: side trunc(1440 / 2.5 + 0.5) = 576, a quarter of the width 640.
    struct Case {
        // The sensor's position in pixels, around which the patch is centred and then cut to the
        // screen. For {2400, 100}, x is 2400 - 640 = 1760, which leaves 2560 - 1760 = 800 of the
        // width, and y would be 100 - 288 = -188 and becomes 0. For {1280, 1300}, y is 1300 - 288
        // = 1012, which leaves 1440 - 1012 = 428 of the height.
        int px, py;
        const char* expected;
    } cases[] = {
        {100, 700, "0 412 1280 576"},      // near the left edge: x 0, the full half width
        {640, 288, "0 0 1280 576"},        // exactly a quarter and half a side in: still 0
        {1280, 600, "640 312 1280 576"},   // in the middle
        {2400, 100, "1760 0 800 576"},     // near the right edge: the width shrinks to w - x
        {1280, 1300, "640 1012 1280 428"}, // near the bottom: the height shrinks to h - y
    };
    void* sensor = swingSensor();
    // The rectangle cannot be read in any of the cases' calls.
    for (long call = 1; call <= long(sizeof cases / sizeof cases[0]); ++call)
        world_->addFault({"DxCtrlGetSensorMeasurementRect", call, DXC_E_FAILURE});
    // The faults cover calls 1 to 5, one for each case, so the loop relies on getPatchData asking
    // for the rectangle no more than once a case.
    for (const Case& c : cases) {
        world_->monitor(kSwingSerial)->set("SensorMeasurementPosition", {double(c.px), double(c.py)});
        const DxCtrlColorPatch p =
            MCHDefaultCalibratorDelegate::getPatchData(kSwingSerial, kSwingProduct, sensor, RGBColour{1, 1, 1});
        EXPECT_EQ(geometry(p), c.expected) << c.px << "," << c.py;
    }
    world_->clearFaults();
}

TEST_F(DefaultDelegate, CalibrationModeIsOneOfTheCalibrationPresetModes)
{
    const struct {
        int preset;
        bool calMode;
    } cases[] = {{7, false}, {10, false}, {28, true}, {29, true}, {30, true}, {32, false}};
    for (const auto& c : cases) {
        // If the preset were not set, the check below would judge the mode left by the previous
        // case. Results of zero and above count as success.
        ASSERT_GE(DxCtrlSetPresetMode(kSerial, kProduct, DxCtrlPresetMode{c.preset}), 0) << c.preset;
        EXPECT_EQ(MCHDefaultCalibratorDelegate::isCalMode(kSerial, kProduct), c.calMode) << c.preset;
    }
}

TEST_F(DefaultDelegate, WithColourModesCalibrationModeIsTheCalibrationFlavour)
{
    for (int32_t flavour : {1, 2}) {
        // This monitor is switched by flavour instead of preset, and of the two tried only 2
        // counts as calibration.
        ASSERT_GE(DxCtrlSetFlavor(kColourModeSerial, kColourModeProduct, flavour), 0);
        EXPECT_EQ(MCHDefaultCalibratorDelegate::isCalMode(kColourModeSerial, kColourModeProduct), flavour == 2);
    }
}

TEST_F(DefaultDelegate, TheFirstShowAfterAHideSavesTheModeItIsIn)
{
    const struct {
        int preset;
        // The flag expected in the recorded saves: "1" when the monitor starts outside calibration
        // mode, "0" when it is already in it.
        const char* flag;
    } cases[] = {{7, "1"}, {28, "0"}};
    for (const auto& c : cases) {
        ASSERT_GE(DxCtrlSetPresetMode(kSerial, kProduct, DxCtrlPresetMode{c.preset}), 0);
        // Started after the preset write, so the journal holds just what the delegate does.
        journal().start();
        Delegate d;
        EXPECT_FALSE(d.saved());
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(1, 0, 0)), 0);
        EXPECT_TRUE(d.saved());
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(0, 1, 0)), 0);
        EXPECT_EQ(d.hideColorPatch(kSerial, kProduct, colorimeter()), 0);
        EXPECT_FALSE(d.saved());
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(0, 0, 1)), 0);
        const std::vector<std::string> saves = journal().argsOf("DxCtrlSave", 2);
        EXPECT_EQ(saves, std::vector<std::string>(3, c.flag)) << c.preset;
        // The 2 leaves out the serial and product, so each text starts with the three colour
        // values and ends with the patch rectangle.
        const std::vector<std::string> shows = journal().argsOf("DxCtrlShowColorPatch", 2);
        ASSERT_EQ(shows.size(), 3u);
        EXPECT_EQ(shows[0], "1 0 0 1560 720 720 720");
        EXPECT_EQ(journal().argsOf("DxCtrlHideColorPatch").size(), 1u);
    }
}

TEST_F(DefaultDelegate, MonitorAndSensorFailuresBecomeTheBridgeCodes)
{
    Delegate d;
    // Library codes do not reach the caller here: a failing monitor call becomes MonitorFailed and
    // a failing meter call SensorFailed, whichever operation made it.
    world_->addFault({"DxCtrlShowColorPatch", 1, DXC_E_TOO_SMALL});
    EXPECT_CODE(MCCode::MonitorFailed, d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(1, 1, 1)));
    world_->addFault({"DxCtrlHideColorPatch", 1, DXC_E_TOO_SMALL});
    EXPECT_CODE(MCCode::MonitorFailed, d.hideColorPatch(kSerial, kProduct, colorimeter()));
    world_->addFault({"MDMeasureXYZ", 1, MD_ERR_FAILURE});
    colour result{};
    EXPECT_CODE(MCCode::SensorFailed, d.measure(colorimeter(), patchOf(1, 1, 1), &result));
    world_->addFault({"MDApplyCorrelationCorrection", 1, MD_ERR_FAILURE});
    EXPECT_CODE(MCCode::SensorFailed, d.setCorrelationData(swingSensor(), 1, nullptr));
    world_->clearFaults();
    // A failed show waits for nothing; a tolerated code is passed on as the monitor's success.
    world_->addFault({"DxCtrlShowColorPatch", 1, DXC_E_TIMEOUT});
    EXPECT_CODE(TWCode::kCancelled, d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(1, 1, 1)));
    world_->clearFaults();
}

TEST_F(DefaultDelegate, MeasuresThePatchShownOnTheMonitor)
{
    Delegate d;
    ASSERT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(1, 1, 1)), 0);
    colour white{};
    ASSERT_EQ(d.measure(colorimeter(), patchOf(1, 1, 1), &white), 0);
    // The point is the middle of the 3840 x 2160 screen. The patch covers x 1560 to 2280 and y 720
    // to 1440, so this point lies inside it, while 100, 100 used below lies outside.
    const twqz::sim::Vec3 expected = world_->displayXYZ(1, 1920, 1080);
    EXPECT_NEAR(white.Y, expected[1], 1e-6);
    EXPECT_GT(white.Y, 100.0);
    // Away from the patch the screen is dark: the sensor in the middle reads the patch itself.
    EXPECT_LT(world_->displayXYZ(1, 100, 100)[1], white.Y / 10);
    // Hidden only now, because the comparisons above read the screen while the patch is still on
    // it.
    ASSERT_EQ(d.hideColorPatch(kSerial, kProduct, colorimeter()), 0);
}

TEST_F(DefaultDelegate, CorrelationDataWithAndWithoutAWhite)
{
    colour white{};
    white.X = 95;
    white.Y = 100;
    white.Z = 108;
    // Two independent choices: a white selects the call that also recalculates the luminance
    // correction, and keep = 0 adds the clearing of the nine-point correction. The lists are
    // compared in order, so the clearing has to come after the apply.
    const struct {
        DxBool keep;
        const colour* white;
        std::vector<std::string> calls;
    } cases[] = {
        {1, nullptr, {"MDApplyCorrelationCorrection"}},
        {0, nullptr, {"MDApplyCorrelationCorrection", "MDClear9PointsCorrelationCorrection"}},
        {1, &white, {"MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection"}},
        {0,
         &white,
         {"MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", "MDClear9PointsCorrelationCorrection"}},
    };
    void* sensor = swingSensor();
    for (const auto& c : cases) {
        journal().start();
        Delegate d;
        EXPECT_EQ(d.setCorrelationData(sensor, c.keep, c.white), 0);
        std::vector<std::string> seen;
        // Keeps the names that begin with "MD", since rfind with position 0 can match only at the
        // start. Device id queries are left out because they change nothing on the sensor.
        for (const std::string& f : journal().functions())
            if (f.rfind("MD", 0) == 0 && f != "MDGetDeviceID")
                seen.push_back(f);
        EXPECT_EQ(seen, c.calls) << c.keep << (c.white ? " white" : "");
        // The index is the job's default correlation, 0.
        EXPECT_EQ(journal().argsOf(c.calls[0], 1).at(0), "0");
    }
}

TEST_F(DefaultDelegate, ASpectroradiometerSynchronisesOnceOnTheFirstFullWhite)
{
    const struct {
        double brightness;
        std::vector<std::string> brightnessSets; // the percentage writes, in order
    } cases[] = {
        {1.0, {"0.9", "1"}}, // full brightness: lowered for the synchronisation and put back
        {0.5, {}},           // below it: only written back as read (checked below)
    };
    for (const auto& c : cases) {
        // Set before the journal starts; otherwise this write would appear among the delegate's
        // own.
        ASSERT_GE(DxCtrlSetBrightnessForPercentage(kSerial, kProduct, c.brightness), 0);
        journal().start();
        Delegate d;
        EXPECT_TRUE(d.pending());
        // Blue at 0.999 is the near miss: the comparison with white has no tolerance.
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, spectroradiometer(), patchOf(1, 1, 0.999)), 0);
        EXPECT_TRUE(d.pending()) << "a patch that is not exactly white does not synchronise";
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, spectroradiometer(), patchOf(1, 1, 1)), 0);
        EXPECT_FALSE(d.pending());
        EXPECT_EQ(d.hideColorPatch(kSerial, kProduct, spectroradiometer()), 0);
        // A second full white, after a hide, must not synchronise again; the single option write
        // expected below depends on it.
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, spectroradiometer(), patchOf(1, 1, 1)), 0);
        const std::vector<std::string> sets = journal().argsOf("DxCtrlSetBrightnessForPercentage", 2);
        // At half brightness one write is expected, the value just read. It is compared as a
        // number, because a value read back need not print exactly as 0.5.
        if (c.brightnessSets.empty()) {
            ASSERT_EQ(sets.size(), 1u);
            EXPECT_NEAR(std::stod(sets[0]), c.brightness, 1e-3);
        } else {
            EXPECT_EQ(sets, c.brightnessSets) << c.brightness;
        }
        EXPECT_EQ(journal().argsOf("MDSetDeviceOptionValue", 1), std::vector<std::string>{"OPT_SYNCSET 0"});
        // Whichever path ran, the monitor must end at the brightness it started with.
        double now = 0;
        ASSERT_GE(DxCtrlGetBrightnessForPercentage(kSerial, kProduct, &now), 0);
        EXPECT_NEAR(now, c.brightness, 1e-3);
    }
    // Other sensors never synchronise.
    journal().start();
    Delegate d;
    EXPECT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(1, 1, 1)), 0);
    EXPECT_TRUE(journal().argsOf("MDSetDeviceOptionValue").empty());
    // A full white on another sensor does not use up the synchronisation; it still waits for a
    // spectroradiometer.
    EXPECT_TRUE(d.pending());
}
