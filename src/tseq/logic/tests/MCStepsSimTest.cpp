#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MCColour.h"
#include "StepTestSupport.h"
#include "clock/ClockBackend.h"
#include "dxc/DxCtrl.h"
#include "huecalc/huecalc.h"
#include "logic/MCAdjustBrightness.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCInitSensor.h"
#include "logic/MCLogic.h"
#include "logic/MCMeasurePrimaryColors.h"
#include "logic/MCStepUtil.h"
#include "logic/cal/MCAdjustGamut.h"
#include "logic/cal/MCAdjustWhite.h"
#include "logic/cal/MCCalFinishMonitor.h"
#include "logic/cal/MCCalInitMonitor.h"
#include "logic/cal/MCInitGain.h"
#include "sim/DisplayState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"

namespace {

// One monitor with a 12-bit brightness scale and a panel of its own tone, in virtual time.
twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::libraryMonitor("40000002");
    b.modelOf("RK120").removeFeatures("6ColorsSaturation MaxCandela SystemChromaticity ColorPatch");
    return b;
}

const char* const S = "40000002";

// The caller's side: patches drawn full screen on the display, readings of what it shows.
struct Screen {
    std::shared_ptr<twqz::sim::World> world;
    size_t readings = 0;
};

DxError screenPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    auto* s = static_cast<Screen*>(user);
    auto display = s->world->display(1);
    if (show)
        display->showPatch(twqz::sim::ShownPatch{1, 0, 0, 3840, 2160, {patch->red, patch->green, patch->blue}});
    else
        display->hidePatch(1);
    return 0;
}

DxError screenMeasure(void*, colour, colour* result, void* user)
{
    auto* s = static_cast<Screen*>(user);
    ++s->readings;
    const twqz::sim::Vec3 v = s->world->displayXYZ(1, 1920, 1080);
    result->X = v[0];
    result->Y = v[1];
    result->Z = v[2];
    return 0;
}

class StepsSimTest : public ::testing::Test {
protected:
    StepsSimTest()
    {
        screen.world = sim_.install(world());
        DxCtrlRelease();
        DxCtrlFind(nullptr, 0);
        screen.world->clock().clearWaits();
        c.setBaseCallback(screenPatch, screenMeasure, nullptr, &screen);
    }
    ~StepsSimTest() override { DxCtrlRelease(); }

    colour measureWhite()
    {
        c.showColorPatch(1.0, 1.0, 1.0);
        colour w{};
        c.measureOrThrow(&w, 1);
        return w;
    }

    twqz_test::TestWorld sim_;
    Screen screen;
    StepCalibrator c{"RK120", nullptr, 0, S};
};

TEST_F(StepsSimTest, PreparationSensorCheckAndPrimariesOnTheSimulatedMonitor)
{
    Logic::MCCalInitMonitor init;
    ASSERT_EQ(runStep(c, init), 0);
    EXPECT_EQ(screen.world->clock().waits(), (std::vector<double>{200.0, 1000.0}));
    ASSERT_NE(c.restorable(), nullptr);

    auto position = Logic::MCInitSensor::New(0);
    ASSERT_EQ(runStep(c, *position), 0);
    Logic::MCMeasurePrimaryColors primaries;
    ASSERT_EQ(runStep(c, primaries), 0);
    const PrimaryColours& n = c.nativeXYZ();
    EXPECT_NEAR(n.white.Y, 420.0, 5.0);
    EXPECT_NEAR(n.red.x, 0.68, 0.01);
    EXPECT_NEAR(n.blue.y, 0.055, 0.01);
    EXPECT_LT(n.black.Y, 1.0);

    screen.world->clock().clearWaits();
    Logic::MCCalFinishMonitor finish;
    ASSERT_EQ(runStep(c, finish), 0);
    EXPECT_EQ(screen.world->clock().waits(), (std::vector<double>{2000.0, 500.0, 200.0}));
    EXPECT_EQ(c.restorable(), nullptr);
}

TEST_F(StepsSimTest, BrightnessValueReachesTheTargetLuminance)
{
    for (double target : {160.0, 350.0}) {
        c.target().brightness.type = 2;
        c.target().brightness.value = target;
        auto step = Logic::MCAdjustBrightness::New(c.target().brightness);
        twqz_test::SimJournal journal(screen.world);
        journal.start();
        ASSERT_EQ(runStep(c, *step), 0);
        // A fresh reading afterwards meets the precision rule.
        const colour w = measureWhite();
        EXPECT_TRUE(c.checkBrightnessPrecision(target, w.Y)) << target << " " << w.Y;
        // Every settle lasts whole seconds, however the clock slices it.
        const std::vector<double> settles = journal.settles();
        EXPECT_FALSE(settles.empty());
        for (double ms : settles)
            EXPECT_EQ(std::fmod(ms, 1000.0), 0.0) << ms;
    }
}

// A step that rests ten seconds, checking for a cancel after each.
class TenSeconds : public Logic::MCLogic {
public:
    TenSeconds() : MCLogic(4, 5, true) {}
    void doExec(MCCalibrator* c) override { MCWaitSeconds(c, 10); }
};

// The system's clock, in virtual time, that cancels the calibrator once atMs of waiting went by; it counts the
// waiting asked for.
class CancellingClock : public twqz::clock::ClockBackend {
public:
    CancellingClock(std::shared_ptr<twqz::clock::ClockBackend> world, MCCalibrator& c, double atMs)
        : world_(std::move(world)), c_(c), left_(atMs)
    {
    }
    void wait(double ms) override
    {
        world_->wait(ms);
        waited += ms;
        if (left_ > 0 && ms >= left_)
            c_.cancel(); // as the caller's cancel from another thread, in the middle of this wait
        left_ -= ms;
    }
    double nowMs() override { return world_->nowMs(); }

    double waited = 0;

private:
    std::shared_ptr<twqz::clock::ClockBackend> world_;
    MCCalibrator& c_;
    double left_;
};

TEST_F(StepsSimTest, ACancelEndsASettleOfSecondsWithinASlice)
{
    struct Case {
        const char* name;
        double cancelAtMs; // 0: no cancel
        DxError result;
        double waitedAtMostMs;
    };
    const Case cases[] = {
        {"no cancel", 0, MCCode::Success, 10000},
        {"a cancel within the first second", 250, MCCode::Cancelled, 300},
        {"a cancel within a later second", 4550, MCCode::Cancelled, 4600},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto clock = std::make_shared<CancellingClock>(twqz::clock::ClockBackend::current(), c, k.cancelAtMs);
        twqz::clock::ClockBackend::install(clock);
        TenSeconds step;
        const DxError result = runStep(c, step);
        twqz::clock::ClockBackend::install(nullptr);
        EXPECT_CODE(k.result, result);
        EXPECT_LE(clock->waited, k.waitedAtMostMs) << "the settle went on after the cancel";
        EXPECT_GE(clock->waited, k.cancelAtMs == 0 ? 10000 : k.cancelAtMs);
    }
}

TEST_F(StepsSimTest, InitialGainMovesTheWhiteTowardsTheTarget)
{
    Logic::MCMeasurePrimaryColors primaries;
    ASSERT_EQ(runStep(c, primaries), 0);
    c.target().whitePoint.white = colour{};
    c.target().whitePoint.white.x = 0.3457;
    c.target().whitePoint.white.y = 0.3585;
    const colour before = measureWhite();
    Logic::MCInitGain gain;
    ASSERT_EQ(runStep(c, gain), 0);
    const colour after = measureWhite();
    // This panel applies its matrix before its tone response, so the linear gain overshoots; the
    // white step refines it. The white still moves towards the target, both coordinates.
    EXPECT_GT(after.x, before.x);
    EXPECT_GT(after.y, before.y);
    EXPECT_LT(std::fabs(after.x - 0.3457), 0.1);
}

TEST_F(StepsSimTest, GainBrightnessAndWhiteMeetTheTargetWhite)
{
    c.target().whitePoint.white = colour{};
    c.target().whitePoint.white.x = 0.3457;
    c.target().whitePoint.white.y = 0.3585;
    // At the maximum brightness the white step aims at the chromaticity only.
    c.target().brightness.type = 0;
    Logic::MCCalInitMonitor init;
    Logic::MCMeasurePrimaryColors primaries;
    Logic::MCInitGain gain;
    auto brightness = Logic::MCAdjustBrightness::New(c.target().brightness);
    Logic::MCAdjustWhite white;
    for (Logic::MCLogic* step : std::vector<Logic::MCLogic*>{&init, &primaries, &gain, brightness.get(), &white})
        ASSERT_EQ(runStep(c, *step), 0);
    // A fresh measurement afterwards meets the target white.
    const colour w = measureWhite();
    const colour target = colour_with_XYZ(0.3457 * w.Y / 0.3585, w.Y, (1.0 - 0.3457 - 0.3585) * w.Y / 0.3585);
    EXPECT_LT(std::fabs(CIEDeltaE(target, w)), 0.2) << w.x << " " << w.y << " " << w.Y;
    EXPECT_DOUBLE_EQ(c.justCalibratedWhite().Y, c.calibratedXYZ().white.Y);
}

TEST_F(StepsSimTest, GamutWithClippingOffMovesThePrimariesTowardsTheTarget)
{
    // The panel's wide gamut narrowed to a smaller one, green asked beyond the panel's edge. This
    // panel mixes its primaries before its tone response, so small matrix entries do little and ten
    // rounds a primary do not reach the precision; each primary moves well towards its aim.
    c.target().gamut.gamut = MCGamut{};
    c.target().gamut.gamut.red.x = 0.64;
    c.target().gamut.gamut.red.y = 0.33;
    c.target().gamut.gamut.green.x = 0.20;
    c.target().gamut.gamut.green.y = 0.75;
    c.target().gamut.gamut.blue.x = 0.15;
    c.target().gamut.gamut.blue.y = 0.06;
    c.target().gamut.clipping = false;
    Logic::MCCalInitMonitor init;
    Logic::MCMeasurePrimaryColors primaries;
    ASSERT_EQ(runStep(c, init), 0);
    ASSERT_EQ(DxCtrlSetBrightnessForStep(S, "RK120", 800), 0); // a white near 100 cd/m2
    ASSERT_EQ(runStep(c, primaries), 0);
    c.calibratedXYZ().white = c.nativeXYZ().white;
    Logic::MCAdjustGamut gamut;
    ASSERT_EQ(runStep(c, gamut), 0);

    const PrimaryColours& cal = c.calibratedXYZ();
    const MCGamut& t = c.target().gamut.gamut;
    const colour* targets[3] = {&t.red, &t.green, &t.blue};
    for (int i = 0; i < 3; ++i) {
        c.showColorPatch(i == 0, i == 1, i == 2);
        colour m{};
        c.measureOrThrow(&m, 1);
        colour aim = Logic::MCAdjustGamut::recalcTargetPoint(*targets[i], cal.red, cal.green, cal.blue);
        aim.Y = m.Y;
        Colour_Yxy2XZ(&aim);
        const colour& native = i == 0 ? c.nativeXYZ().red : i == 1 ? c.nativeXYZ().green : c.nativeXYZ().blue;
        const double before = std::hypot(native.x - aim.x, native.y - aim.y);
        const double after = std::hypot(m.x - aim.x, m.y - aim.y);
        // Red has far to go; green's aim is the panel's own corner and blue's nearly so.
        if (i == 0)
            EXPECT_LT(after, before * 0.5) << m.x << " " << m.y;
        else
            EXPECT_LT(after, 0.005) << i << ": " << m.x << " " << m.y;
    }
}

} // namespace
