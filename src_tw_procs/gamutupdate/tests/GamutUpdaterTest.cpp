/*
 * Drives complete gamut updates on RK118, RK120 and RK122 and checks the completion sent to the
 * front end, the monitor calls in the journal and the state the monitor is left in. A test calls
 * run, reads the completion, then calls cleanup, with 0 where the commit is under test and 1 where
 * it is not. Tests that loop over cases keep one world for all passes, so each pass first sets the
 * monitor's values again and clears the recorder. Faults are cleared before the test queries the
 * monitor itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TWProcsConfig.h"
#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "gamutupdate/tests/GamutWorld.h"
#include "meterhub/MeterHubResultCodes.h"
#include "monitor/TWMonitorUtils.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

// Each row sums to 1, for instance 0.95 + 0.03 + 0.02, and the matrix is not the identity, so an
// update that left an identity behind would be noticed.
const double kUserMatrix[9] = {0.95, 0.03, 0.02, 0.01, 0.97, 0.02, 0.0, 0.02, 0.98};

} // namespace

class OwnGamutUpdate : public GamutWorld {};

TEST_F(OwnGamutUpdate, TheSwingSensorRecalibrationPutsTheUsersMatrixAndContrastBack)
{
    const char* s = kRK118.serial;
    const char* p = kRK118.product;
    // This is the rectangle the world gives the built-in sensor. Its middle is 1180 + 200 / 2 =
    // 1280, the centre of the 2560 pixel wide screen.
    world_->monitor(s)->set("SensorMeasurementRect", {1180, 0, 200, 120});
    // The fault is the function made to fail, and call says at which of its calls within this
    // pass, counted from 1.
    const struct {
        const char* fault; // "" none
        long call;
        int32_t result;
    } cases[] = {
        {"", 0, 0},
        {"MDClear9PointsCorrelationCorrection", 1, static_cast<int32_t>(vora::kErrorGeneral)}, // first recalibration
        {"MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection", 1,
         static_cast<int32_t>(vora::kErrorGeneral)}, // its last call
        {"MDClear9PointsCorrelationCorrection", 2,
         static_cast<int32_t>(vora::kErrorGeneral)}, // the one before the maximum
    };
    for (const auto& c : cases) {
        // Both values are set anew for each pass. The contrast of 80 differs from the model's
        // default of 100, so a reset without a restore shows.
        ASSERT_EQ(TWMonitorSetMatrix(s, p, kUserMatrix), 0);
        ASSERT_EQ(DxCtrlSetContrastForStep(s, p, 80), 0);
        // Without this the completions of earlier passes would still be there and the count of 1
        // below would fail.
        FrameRecorder::clear();
        if (*c.fault)
            world_->addFault({c.fault, c.call, static_cast<int32_t>(vora::kErrorGeneral)});
        const int32_t handle = run(beginFor(kRK118));
        // The getters and the cleanup below must not meet the fault.
        world_->clearFaults();
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].result, c.result) << c.fault << " " << c.call;
        double matrix[9];
        ASSERT_EQ(TWMonitorGetMatrix(s, p, matrix), 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(matrix[i], kUserMatrix[i], 1e-6) << c.fault << " " << c.call << " element " << i;
        long contrast = 0;
        ASSERT_EQ(DxCtrlGetContrastForStep(s, p, &contrast), 0);
        EXPECT_EQ(contrast, 80) << c.fault << " " << c.call;
        cleanup(handle, 1);
    }
}

TEST_F(OwnGamutUpdate, AStablePanelIsBroughtNearTheTargetLuminance)
{
    const char* s = kRK118.serial;
    const char* p = kRK118.product;
    world_->monitor(s)->set("SensorMeasurementRect", {1180, 0, 200, 120});
    world_->placeSensor("SIM000001", kRK118.display, -1, -1);
    startJournal();
    const int32_t handle = run(beginFor(kRK118));
    // With no completion at(0) throws and the test fails, where an index would read past the end.
    ASSERT_EQ(completions().at(0).result, 0);
    // The search's last step, then the restore's.
    const std::vector<double> steps = valuesOf("DxCtrlSetBrightnessForStep");
    ASSERT_GE(steps.size(), 2u);
    // The restore has already put the old step back, so the found one is set again before
    // measuring. With steps 50, 60, 55, 40 that would be 55, the last but one. The list was taken
    // before this call, which therefore does not appear in it.
    ASSERT_EQ(DxCtrlSetBrightnessForStep(s, p, static_cast<long>(steps[steps.size() - 2])), 0);
    // This panel's steps are some 3.5 cd/m2 apart: the search gets within one of them.
    EXPECT_NEAR(whiteY(kRK118), 150.0, 3.5);
    cleanup(handle, 1);
}

TEST_F(OwnGamutUpdate, TheSelfCorrectionTargetIsWrittenOnlyWithAMeasuredBuiltInWhite)
{
    const char* s = kRK122.serial;
    const char* p = kRK122.product;
    // The sensor sits at the right edge of the 3840 pixel wide screen: 3720 + 120 = 3840.
    world_->monitor(s)->set("SensorMeasurementRect", {3720, 0, 120, 120});
    world_->placeSensor("SIM000001", kRK122.display, -1, -1);
    const struct {
        bool frontSensorFails;
        bool targetWritten;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        // The values 11, 12 and 13 are markers: finding them again after the cleanup means the
        // target was not written.
        DxCtrlSelfCorrectionTarget before{};
        before.active = 1;
        before.P = 11;
        before.Q = 12;
        before.R = 13;
        ASSERT_EQ(DxCtrlSetSelfCorrectionTarget(s, p, before), 0);
        // The maximum white is scaled by the maximum over the candela setting; alike, it is the
        // white measured at full brightness.
        double candela = 0;
        int32_t second = 0;
        ASSERT_EQ(DxCtrlGetCandela(s, p, &candela, &second), 0);
        // With the maximum equal to the candela setting the scale is 1, so the written target can
        // be compared directly with the measured X, Y and Z. The second pass needs it again,
        // because the commit of the first has written its own maximum.
        ASSERT_EQ(DxCtrlSetMaxCandela(s, p, candela), 0);
        const double maxBefore = candela;
        FrameRecorder::clear();
        // The fixture opened its own built-in sensor before this point, so the first call from
        // here on is the update's.
        if (c.frontSensorFails)
            world_->addFault({"MDOpenWithHIDHandle", 1, MD_ERR_FAILURE});
        const int32_t handle = run(beginFor(kRK122));
        world_->clearFaults();
        const auto done = completions();
        ASSERT_EQ(done.size(), 1u);
        // A front sensor that cannot be opened does not fail the update; it only leaves the
        // built-in white at zero.
        ASSERT_EQ(done[0].result, 0) << c.frontSensorFails;
        const double X = done[0].values[11], Y = done[0].values[12], Z = done[0].values[13];
        EXPECT_EQ(Y > 0, !c.frontSensorFails);
        cleanup(handle, 0);

        DxCtrlSelfCorrectionTarget after{};
        ASSERT_EQ(DxCtrlGetSelfCorrectionTarget(s, p, &after), 0);
        double maxAfter = 0;
        ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &maxAfter), 0);
        if (c.targetWritten) {
            EXPECT_EQ(after.active, 1);
            EXPECT_NEAR(after.P, X, 1e-5);
            EXPECT_NEAR(after.Q, Y, 1e-5);
            EXPECT_NEAR(after.R, Z, 1e-5);
            EXPECT_NEAR(maxAfter, done[0].values[9], 1e-3);
        } else {
            // A white of zeros never reaches the monitor, nor does anything after it.
            EXPECT_EQ(after.P, 11);
            EXPECT_EQ(after.R, 13);
            // An exact comparison is right here, as no write may have touched the maximum.
            EXPECT_EQ(maxAfter, maxBefore);
        }
        // The chromaticities come first either way.
        PrimaryColours written{};
        ASSERT_EQ(DxCtrlGetSystemChromaticity(s, p, &written), 0);
        EXPECT_NEAR(written.red.x, done[0].values[0], 1e-5);
    }
}

TEST_F(OwnGamutUpdate, AMaximumWhiteBeyondWhatTheMessageCarriesIsAFailureNotACrash)
{
    // This monitor's candela setting is far below its maximum: the scaled white exceeds the fixed point.
    world_->monitor(kRK122.serial)->set("SensorMeasurementRect", {3720, 0, 120, 120});
    world_->placeSensor("SIM000001", kRK122.display, -1, -1);
    // The white is scaled by 9000 over the candela setting, while the world gives this panel only
    // 520 cd/m2 at full brightness.
    ASSERT_EQ(DxCtrlSetMaxCandela(kRK122.serial, kRK122.product, 9000.0), 0);
    const int32_t handle = run(beginFor(kRK122));
    const auto done = completions();
    // The failure has to arrive as an ordinary completion, once, carrying only its code.
    ASSERT_EQ(done.size(), 1u);
    EXPECT_CODE(vora::kErrorGeneral, done[0].result);
    cleanup(handle, 1);
}

TEST_F(OwnGamutUpdate, AnUnstablePanelIsSteppedByTensTowardsTheTarget)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    // The world gives RK120 230 cd/m2 at step 50 and 420 at 100, so on a straight line step 60
    // gives about 268 and step 70 about 306. A target of 300 is therefore passed at 70, and the
    // halving goes on between 60 and 70. A target of 1000 is above the 420 of step 100.
    const struct {
        double target;
        std::vector<double> steps; // the brightness steps set, in order, with the restore's 40 last
        bool prefixOnly;
    } cases[] = {
        {300.0, {50, 60, 70}, true},                    // up by tens, then halving between the last two
        {1000.0, {50, 60, 70, 80, 90, 100, 40}, false}, // the maximum is not enough: the search stops there
    };
    for (const auto& c : cases) {
        ASSERT_EQ(DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{28}), 0);
        // The search starts from the step it finds: 40 + 10 gives the first expected 50. The same
        // 40 is what the restore puts back.
        ASSERT_EQ(DxCtrlSetBrightnessForStep(s, p, 40), 0);
        FrameRecorder::clear();
        startJournal();
        Begin args = beginFor(kRK120);
        args.luminance = c.target;
        const int32_t handle = run(args);
        const std::vector<double> set = valuesOf("DxCtrlSetBrightnessForStep");
        if (c.prefixOnly) {
            // The two extra entries are at least one halving step and the restore. The exact
            // halving steps are left open.
            ASSERT_GE(set.size(), c.steps.size() + 2) << c.target;
            EXPECT_EQ(std::vector<double>(set.begin(), set.begin() + long(c.steps.size())), c.steps) << c.target;
        } else {
            EXPECT_EQ(set, c.steps) << c.target;
        }
        // A target that cannot be reached still counts as a successful update.
        EXPECT_EQ(completions().at(0).result, 0) << c.target;
        cleanup(handle, 1);
    }
}

TEST_F(OwnGamutUpdate, AFailedSwingSensorDarkCalibrationLeavesTheBacklightOnAndThePatchAway)
{
    const char* s = kRK118.serial;
    const char* p = kRK118.product;
    world_->monitor(s)->set("SensorMeasurementRect", {1180, 0, 200, 120});
    // The first calibration of the run fails, which ends the update at a point where the backlight
    // and the patch could be left in the wrong state.
    world_->addFault({"MDCalibrate", 1, MD_ERR_FAILURE});
    const int32_t handle = run(beginFor(kRK118));
    world_->clearFaults();
    ASSERT_EQ(completions().size(), 1u);
    EXPECT_CODE(vora::kErrorGeneral, completions()[0].result);
    // It starts as false, so only the monitor's own answer can make the check pass.
    bool on = false;
    ASSERT_EQ(DxCtrlGetBackLightState(s, p, &on), 0);
    EXPECT_TRUE(on);
    EXPECT_EQ(world_->monitor(s)->get("ColorPatchShown").at(0), 0.0);
    cleanup(handle, 1);
}

TEST_F(OwnGamutUpdate, ACommitWritesNothingWithoutMeasuredPrimariesAndStopsAtAFailedWrite)
{
    const char* s = kRK120.serial;
    const char* p = kRK120.product;
    double factoryMax = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &factoryMax), 0);

    // A sensor that did not see the patch measured no primaries: nothing to write.
    world_->placeSensor("SIM000001", 1, 20, 20);
    int32_t handle = run(beginFor(kRK120));
    ASSERT_CODE(TWCode::kWhiteBlackTooClose, completions().at(0).result);
    // Started after the run, the journal holds the calls of the commit alone.
    startJournal();
    cleanup(handle, 0);
    EXPECT_TRUE(argsOf("DxCtrlSetSystemChromaticity").empty());
    EXPECT_TRUE(argsOf("DxCtrlSetMaxCandela").empty());

    // A refused chromaticity write ends the commit before the maximum luminance.
    world_->placeSensor("SIM000001", 1, -1, -1);
    FrameRecorder::clear();
    handle = run(beginFor(kRK120));
    ASSERT_EQ(completions().at(0).result, 0);
    // Armed only now, so that the update itself has succeeded and the refusal hits the commit.
    world_->addFault({"DxCtrlSetSystemChromaticity", 1, DXC_E_TOO_SMALL});
    startJournal();
    cleanup(handle, 0);
    world_->clearFaults();
    // The refused call is in the journal too: 1 means it was tried once and not repeated.
    EXPECT_EQ(argsOf("DxCtrlSetSystemChromaticity").size(), 1u);
    EXPECT_TRUE(argsOf("DxCtrlSetMaxCandela").empty());
    double max = 0;
    ASSERT_EQ(DxCtrlGetMaxCandela(s, p, &max), 0);
    EXPECT_EQ(max, factoryMax);
}

TEST_F(OwnGamutUpdate, TheQZEditionLeavesTheModeAloneAndResetsTheSelfTargetIndex)
{
    const char* s = kRK122.serial;
    const char* p = kRK122.product;
    world_->monitor(s)->set("SensorMeasurementRect", {3720, 0, 120, 120});
    world_->placeSensor("SIM000001", kRK122.display, -1, -1);
    double candela = 0;
    int32_t second = 0;
    ASSERT_EQ(DxCtrlGetCandela(s, p, &candela, &second), 0);
    // The configuration is one shared object, so the flag is remembered here and put back after
    // the loop.
    const bool wasQZ = TWProcsConfig::Inst()->getIsQZ();
    const struct {
        bool qz;
        const char* reset; // the self-index call of the commit
    } cases[] = {{false, "DxCtrlSetSelfIndex"}, {true, "DxCtrlSetSelfTargetIndex"}};
    for (const auto& c : cases) {
        TWProcsConfig::Inst()->InitIsQZ(c.qz);
        ASSERT_EQ(DxCtrlSetMaxCandela(s, p, candela), 0); // each commit writes its own
        FrameRecorder::clear();
        startJournal();
        const int32_t handle = run(beginFor(kRK122));
        ASSERT_EQ(completions().at(0).result, 0) << c.qz;
        // Only outside that edition does the update choose the monitor's mode itself.
        EXPECT_EQ(argsOf("DxCtrlSetPresetMode").empty(), c.qz) << c.qz;
        // Restarting the journal keeps the calls of the update out of the counts for the commit
        // below.
        startJournal();
        cleanup(handle, 0);
        EXPECT_EQ(argsOf(c.reset).size(), 1u) << c.qz;
        EXPECT_EQ(argsOf("DxCtrlSetSelfCorrectionTarget").size(), 1u) << c.qz;
    }
    TWProcsConfig::Inst()->InitIsQZ(wasQZ);
}
