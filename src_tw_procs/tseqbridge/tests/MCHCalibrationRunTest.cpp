/*
 * Runs whole calibrations against the simulated monitors, through the real handle owners and the
 * default delegate. A delegate derived from it probes the screen at each reading and counts what
 * the library asks, so the tests can check both the outcome and the callbacks used. Each test sets
 * its targets first, then the delegate, and then executes. Delegates are declared before their
 * calibrator, so they are destroyed after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "tseq/MCResultCodes.h"
#include "tseqbridge/MCHCalibrator.h"
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"
#include "tseqbridge/tests/BridgeWorld.h"
#include "tseqbridge/tests/RecordingDelegate.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// The job side of a run: the default patches and readings, progress and precision noted.
class SimDelegate : public MCHDefaultCalibratorDelegate {
public:
    // The point must lie inside the patch for the sensor in use, or each reading counts as off
    // patch. The world is held by reference and must outlive the delegate.
    explicit SimDelegate(twqz::sim::World& world, int display, long x, long y)
        : world_(world), display_(display), x_(x), y_(y)
    {
    }

    DxError measure(void* sensor, colour patch, colour* result) override
    {
        // Every reading is of the monitor's own patch, showing the colour asked for.
        bool hardware = false;
        const twqz::sim::Vec3 signal = world_.signalAt(display_, x_, y_, &hardware);
        // Counted and not asserted, so the run goes on and the test checks the total at the end.
        // The signal must come from the hardware patch and match each channel to 1e-9.
        if (!hardware || std::fabs(signal[0] - patch.red) > 1e-9 || std::fabs(signal[1] - patch.green) > 1e-9 ||
            std::fabs(signal[2] - patch.blue) > 1e-9)
            ++offPatch;
        ++readings;
        return MCHDefaultCalibratorDelegate::measure(sensor, patch, result);
    }
    bool onProgress(MCProgress step, const colour*, const colour*) override
    {
        // Step 0 is left out of the list, so the codes can be compared with an exact sequence.
        if (step != 0)
            codes.push_back(step);
        return true;
    }
    // Read while the delegate is being set, so a test must assign the flag before that.
    bool customCheckPrecisionEnabled() const override { return custom; }
    bool checkBrightnessPrecision(double target, double measured) override
    {
        ++brightnessChecks;
        // Accepts a brightness less than 1.0 from the target: 149.2 passes for 150, 148.9 does
        // not.
        return std::fabs(target - measured) < 1.0;
    }

    std::vector<MCProgress> codes;
    int readings = 0, offPatch = 0, brightnessChecks = 0;
    bool custom = false;

private:
    twqz::sim::World& world_;
    int display_;
    long x_, y_;
};

} // namespace

class CalibrationRun : public BridgeWorld {
protected:
    // What the colorimeter reads of a hardware patch shown now.
    colour measureShown(double r, double g, double b)
    {
        // The middle of the 3840 x 2160 display, inside the centred patch. A new delegate each
        // time means each call saves the monitor state anew, and the patch stays up afterwards.
        SimDelegate d(*world_, 1, 1920, 1080);
        EXPECT_EQ(d.showColorPatch(kSerial, kProduct, colorimeter(), patchOf(r, g, b)), 0);
        colour c{};
        EXPECT_EQ(d.measure(colorimeter(), patchOf(r, g, b), &c), 0);
        return c;
    }
};

TEST_F(CalibrationRun, AFullCalibrationOnTheMonitorsOwnPatchMeetsItsTarget)
{
    // Declared outside the block because its counts are read after the calibrator is gone.
    SimDelegate delegate(*world_, 1, 1920, 1080);
    {
        MCHCalibrator calibrator(kSerial, kProduct, colorimeter(), 2); // 10-bit tables
        ASSERT_NE(calibrator.handle(), nullptr);
        MCCalibratorRef h = calibrator.handle();
        MCSetTargetPolicy(h, 1);
        MCSetTargetBrightness(h, MCBrightness{2, 120.0});
        colour white{};
        // Only x and y are filled in; the measured white is compared with them below.
        white.x = 0.3127;
        white.y = 0.3290;
        MCSetTargetWhite(h, white);
        MCSetTargetGamma(h, 0, 0, 2.2, nullptr, 0);
        MCSetTargetGamut(h, MCGamut{}, 0); // the panel's own primaries
        calibrator.setDelegate(&delegate);
        EXPECT_EQ(calibrator.delegate(), &delegate);
        ASSERT_EQ(MCExecuteCalibration(h), 0);
        MCCalibrationResult result{};
        ASSERT_EQ(MCGetCalibrationResult(h, &result), 0);
        // 10-bit tables have 2^10 = 1024 entries.
        EXPECT_EQ(MCLUTGetSize(result.lutG), 1024ul);
    } // the owner releases the library's calibrator

    // Codes 2 to 26, each once and in rising order; a skipped, repeated or swapped step fails.
    std::vector<MCProgress> expected;
    for (MCProgress c = 2; c <= 26; ++c)
        expected.push_back(c);
    EXPECT_EQ(delegate.codes, expected);
    EXPECT_GT(delegate.readings, 20);
    EXPECT_EQ(delegate.offPatch, 0);
    // The delegate leaves custom checks off, so its brightness check was never registered.
    EXPECT_EQ(delegate.brightnessChecks, 0) << "the library's own precision rules decide";

    // Measured afterwards, through the same patch and sensor, on the monitor as the run left it.
    const colour w = measureShown(1, 1, 1);
    // Chromaticity is each of X and Y divided by X + Y + Z.
    const double sum = w.X + w.Y + w.Z;
    EXPECT_LT(std::fabs(w.Y - 120.0), 1.0) << w.Y;
    EXPECT_NEAR(w.X / sum, 0.3127, 0.001);
    EXPECT_NEAR(w.Y / sum, 0.3290, 0.001);
    // Grays must keep the white's colour and follow the 2.2 curve. At level 0.5 the expected share
    // of white is 0.5^2.2, about 0.218, give or take 3 percent of that, about 0.0065.
    for (double level : {0.25, 0.5}) {
        const colour g = measureShown(level, level, level);
        const double gs = g.X + g.Y + g.Z;
        EXPECT_NEAR(g.X / gs, 0.3127, 0.002) << level;
        EXPECT_NEAR(g.Y / gs, 0.3290, 0.002) << level;
        EXPECT_NEAR(g.Y / w.Y, std::pow(level, 2.2), std::pow(level, 2.2) * 0.03) << level;
    }
    // The measurements never hide their patch, so it is taken down here.
    EXPECT_EQ(DxCtrlHideColorPatch(kSerial, kProduct), 0);
}

TEST_F(CalibrationRun, CustomPrecisionChecksAreRegisteredOnlyWhenTheDelegateAsks)
{
    for (bool custom : {false, true}) {
        SimDelegate delegate(*world_, 1, 1920, 1080);
        // Has to come before setDelegate, which asks for it once.
        delegate.custom = custom;
        MCHStandardModeCalibrator calibrator(kSerial, kProduct, colorimeter(), 8); // writes nothing
        ASSERT_NE(calibrator.handle(), nullptr);
        MCSetBrightnessForStandardModeCalibration(calibrator.handle(), MCBrightness{2, 150.0});
        calibrator.setDelegate(&delegate);
        ASSERT_EQ(MCExecuteCalibration(calibrator.handle()), 0) << custom;
        // Exactly zero checks without the flag, at least one with it.
        EXPECT_EQ(delegate.brightnessChecks > 0, custom);
        MCStandardModeCalibrationResult r{};
        ASSERT_EQ(MCGetStandardModeCalibrationResult(calibrator.handle(), &r), 0);
        // The tolerance is 1 percent of the 150 target.
        EXPECT_NEAR(r.primaries.white.Y, 150.0, 1.5) << custom;
        EXPECT_EQ(delegate.offPatch, 0);
    }
}

TEST_F(CalibrationRun, ANullDelegateClearsEveryRegistration)
{
    // Patch and measure: a run has nothing to show or measure with.
    {
        RecordingDelegate d;
        MCHStandardModeCalibrator calibrator(kSerial, kProduct, colorimeter(), 8);
        calibrator.setDelegate(&d);
        calibrator.setDelegate(nullptr);
        EXPECT_EQ(calibrator.delegate(), nullptr);
        // With the base callbacks cleared the run ends with the missing code, and the old delegate
        // must not have been called.
        EXPECT_CODE(MCCode::Missing, MCExecuteCalibration(calibrator.handle()));
        EXPECT_TRUE(d.seen.empty());
    }
    // Correlation data: a swing sensor's run finds no callback for it even with patches and readings.
    {
        SimDelegate d(*world_, 2, 1280, 60);
        MCHStandardModeCalibrator calibrator(kSwingSerial, kSwingProduct, swingSensor(), 8);
        calibrator.setDelegate(&d);
        calibrator.setDelegate(nullptr);
        // Puts back only patch and measure, so the missing code below can come only from the
        // cleared correlation callback. The lambdas capture nothing, which lets them serve as C
        // callbacks; the delegate reaches them as the user pointer.
        MCSetBaseCallback(
            calibrator.handle(),
            [](DxBool show, const char* s, const char* p, void* sensor, const colour* patch, void* u) {
                auto* self = static_cast<SimDelegate*>(u);
                return show ? self->showColorPatch(s, p, sensor, *patch) : self->hideColorPatch(s, p, sensor);
            },
            [](void* sensor, colour patch, colour* result, void* u) {
                // The cast back is to SimDelegate because that is the type of pointer registered
                // here, unlike in setDelegate.
                return static_cast<SimDelegate*>(u)->measure(sensor, patch, result);
            },
            nullptr, &d);
        EXPECT_CODE(MCCode::Missing, MCExecuteCalibration(calibrator.handle()));
    }
    // Precision: a delegate that asked for its checks is no longer asked once cleared.
    {
        SimDelegate d(*world_, 1, 1920, 1080);
        // Without this the check count would be zero anyway and would prove nothing about
        // clearing.
        d.custom = true;
        MCHStandardModeCalibrator calibrator(kSerial, kProduct, colorimeter(), 8);
        MCSetBrightnessForStandardModeCalibration(calibrator.handle(), MCBrightness{2, 150.0});
        calibrator.setDelegate(&d);
        calibrator.setDelegate(nullptr);
        // Patch and measure are restored so that the run can finish; the precision callback stays
        // cleared.
        MCSetBaseCallback(
            calibrator.handle(),
            [](DxBool show, const char* s, const char* p, void* sensor, const colour* patch, void* u) {
                auto* self = static_cast<SimDelegate*>(u);
                return show ? self->showColorPatch(s, p, sensor, *patch) : self->hideColorPatch(s, p, sensor);
            },
            [](void* sensor, colour patch, colour* result, void* u) {
                return static_cast<SimDelegate*>(u)->measure(sensor, patch, result);
            },
            nullptr, &d);
        // Success shows that the run can do without the custom checks.
        EXPECT_EQ(MCExecuteCalibration(calibrator.handle()), 0);
        EXPECT_EQ(d.brightnessChecks, 0);
    }
}

TEST_F(CalibrationRun, ASwingSensorRunGetsItsCorrelationDataThroughTheDelegate)
{
    // With an area reported, the patch takes exactly this rectangle and not one worked out from
    // the sensor position.
    world_->monitor(kSwingSerial)->set("SensorMeasurementRect", {1180, 0, 200, 120});
    // The world is built with its journal off, so nothing would be recorded without this.
    journal().start();
    // The centre of that rectangle: 1180 + 200 / 2 = 1280 and 120 / 2 = 60.
    SimDelegate d(*world_, 2, 1280, 60);
    MCHStandardModeCalibrator calibrator(kSwingSerial, kSwingProduct, swingSensor(), 8);
    MCSetBrightnessForStandardModeCalibration(calibrator.handle(), MCBrightness{2, 150.0});
    calibrator.setDelegate(&d);
    ASSERT_EQ(MCExecuteCalibration(calibrator.handle()), 0);
    EXPECT_EQ(d.offPatch, 0);
    // The delegate makes this call when it gets no white and the next one when it gets one, so the
    // run is expected to use both.
    EXPECT_FALSE(journal().argsOf("MDApplyCorrelationCorrection").empty());
    EXPECT_FALSE(journal().argsOf("MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection").empty());
    const std::vector<std::string> shows = journal().argsOf("DxCtrlShowColorPatch", 2);
    // Without this the loop below would pass on an empty list.
    EXPECT_FALSE(shows.empty());
    // Looks for x, y, width and height in a row; the leading space keeps 1180 from matching the
    // tail of a longer number.
    for (const std::string& a : shows)
        EXPECT_NE(a.find(" 1180 0 200 120"), std::string::npos) << a;
}
