/*
 * Runs the black level and black balance steps against a simulated panel and checks the black they
 * end on. A step writes LUTs to the fake monitor, blackMeasure computes a reading from the bottom
 * entries of those LUTs, and the step corrects from that reading, so the loop is closed without
 * hardware. BlackPanel also counts the readings and lists the shown patches, which lets the tests
 * check loop bounds and the order of work. These records and the LUTs live in the fixture, so a
 * test that runs several steps must clear them in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/cal/MCAdjustBlack.h"
#include "logic/cal/MCAdjustBlackBalance.h"
#include "logic/cal/MCAdjustBlackLevel.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using Logic::MCAdjustBlack;

colour colour_xy(double x, double y, double Y)
{
    colour c = xyz(x * Y / y, Y, (1.0 - x - y) * Y / y);
    c.x = x;
    c.y = y;
    return c;
}

// A panel whose black follows the bottom of the LUT through a mild tone, over a bluish native black.
struct BlackPanel {
    FakeMonitorControl* dx = nullptr;
    PrimaryColours full{}; // primaries at full drive
    colour nativeBlack = xyz(0.18, 0.2, 0.36);
    std::vector<std::string> patches;
    size_t measures = 0;
    std::vector<std::string>* order = nullptr;

    // Adds the three primaries to the native black, each scaled by its own channel. Any drive
    // below 1 counts as black and takes the lowest LUT entry to the power 1.1; an empty LUT counts
    // as 0. With all three LUTs starting at 0.045 the factor is about 0.033, so black reads about
    // 0.2 + 0.033 * 119.97 = 4.16.
    colour show(const colour& patch) const
    {
        const std::vector<double>* luts[3] = {&dx->lutR, &dx->lutG, &dx->lutB};
        const double drive[3] = {patch.red, patch.green, patch.blue};
        const colour* p[3] = {&full.red, &full.green, &full.blue};
        colour out = nativeBlack;
        for (int i = 0; i < 3; ++i) {
            const double bottom = luts[i]->empty() ? 0.0 : luts[i]->front();
            const double f = drive[i] >= 1.0 ? 1.0 : std::pow(bottom, 1.1);
            out.X += f * p[i]->X;
            out.Y += f * p[i]->Y;
            out.Z += f * p[i]->Z;
        }
        return out;
    }
};

DxError blackPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    if (show)
        static_cast<BlackPanel*>(user)->patches.push_back(rgbOf(*patch));
    return 0;
}

// Answers from the LUTs in place at this moment and fills in X, Y and Z only; x and y of the
// result stay as the caller left them.
DxError blackMeasure(void*, colour patch, colour* result, void* user)
{
    auto* p = static_cast<BlackPanel*>(user);
    ++p->measures;
    if (p->order)
        p->order->push_back("measure");
    const colour c = p->show(patch);
    result->X = c.X;
    result->Y = c.Y;
    result->Z = c.Z;
    return 0;
}

// White of 120 cd/m2: one black-level step (0.045 / 256 of it) is then finer than the precision.
PrimaryColours fullPanel()
{
    PrimaryColours p{};
    p.red = xyz(49.5, 25.5, 2.31);
    p.green = xyz(42.9, 85.8, 14.31);
    p.blue = xyz(21.66, 8.67, 114.0);
    p.white = xyz(114.06, 120.0, 130.62);
    return p;
}

class BlackStepsTest : public ::testing::Test {
protected:
    explicit BlackStepsTest(const char* product = "RK120") : c(product)
    {
        panel.dx = &dx;
        panel.full = fullPanel();
        use(c);
    }
    // Gives a calibrator the panel's callbacks and a starting state: the panel's primaries, a
    // calibrated state equal to the native one, and a target white set by its chromaticity alone.
    void use(StepCalibrator& cal)
    {
        cal.setBaseCallback(blackPatch, blackMeasure, nullptr, &panel);
        cal.nativeXYZ() = fullPanel();
        cal.nativeXYZ().black = panel.nativeBlack;
        cal.calibratedXYZ() = cal.nativeXYZ();
        cal.target().whitePoint.white = colour{};
        cal.target().whitePoint.white.x = 0.3127;
        cal.target().whitePoint.white.y = 0.3290;
    }
    // Reads the model directly, so a check with it does not raise panel.measures.
    colour black() const { return panel.show(colour{}); }

    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    BlackPanel panel;
    StepCalibrator c;
};

TEST_F(BlackStepsTest, FactoryAndStepConversions)
{
    const struct {
        MCPolicy policy;
        MCBlackLevelType type;
        bool balance;
    } factories[] = {{2, 1, true}, {2, 0, true}, {1, 2, true}, {0, 2, true}, {1, 1, false}, {0, 0, false}};
    for (const auto& k : factories) {
        MCTarget::BlackLevel b;
        b.type = k.type;
        const auto step = MCAdjustBlack::New(k.policy, b);
        EXPECT_EQ(dynamic_cast<Logic::MCAdjustBlackBalance*>(step.get()) != nullptr, k.balance)
            << k.policy << " " << k.type;
        EXPECT_EQ(step->startProgress(), 14u);
    }

    const double unit = 0.045 / 256;
    // Offsets round to the nearest level, halves upwards, and clamp to 0 through n: 3.4 steps give
    // 3, 3.5 give 4, and 0.3 gives 256 since it is above 0.045.
    const struct {
        double offset;
        unsigned n, level;
    } levels[] = {{0.0, 256, 0},     {-0.01, 256, 0}, {3.4 * unit, 256, 3},         {3.5 * unit, 256, 4},
                  {0.045, 256, 256}, {0.3, 256, 256}, {0.045 / 1024 * 7.2, 1024, 7}};
    for (const auto& k : levels)
        EXPECT_EQ(MCAdjustBlack::LUTValueToBlackLevel(k.offset, k.n), k.level) << k.offset;
    EXPECT_DOUBLE_EQ(MCAdjustBlack::BlackLevelToLUTValue(10, 1024), 10 * 0.045 / 1024);
    EXPECT_DOUBLE_EQ(MCAdjustBlack::BlackLevelToLUTValue(300, 256), 0.045);
    EXPECT_DOUBLE_EQ(MCAdjustBlack::BlackLevelMaxRatio(), 0.045);
}

TEST_F(BlackStepsTest, BlackLevelReachesTheTargetLuminance)
{
    for (double target : {0.6, 1.5}) {
        // Empty LUTs put the panel back to its native black of 0.2, so the second target does not
        // start from the first one's result.
        dx.lutR.clear();
        dx.lutG.clear();
        dx.lutB.clear();
        panel.measures = 0;
        c.target().blackLevel.type = 1;
        c.target().blackLevel.level = target;
        auto step = MCAdjustBlack::New(1, c.target().blackLevel);
        ASSERT_EQ(runStep(c, *step), 0);
        EXPECT_GT(panel.measures, 2u);
        // The final LUT: the target curve lifted by the offset the loop found.
        const double offset = dx.lutR.front();
        EXPECT_GT(offset, 0.0);
        EXPECT_DOUBLE_EQ(dx.lutR.back(), 1.0);
        // The curve is squeezed into the room above the offset, so the top stays at 1. Without an
        // offset, entry 128 would be (128 / 255)^2.2, about 0.2195.
        EXPECT_NEAR(dx.lutR[128], offset + (1 - offset) * std::pow(128.0 / 255.0, 2.2), 1e-12);
        EXPECT_EQ(dx.lutG, dx.lutR);
        // The 1e-9 lifts a quotient that falls just short of a whole number, such as
        // 31.9999999999, over it; otherwise fmod would return almost 1.
        EXPECT_NEAR(std::fmod(offset / (0.045 / 256) + 1e-9, 1.0), 0.0, 1e-6); // whole steps
        EXPECT_LT(std::fabs(black().Y - target), 0.05) << target;
        // Equal only if the stored black was read under the LUT that is finally in place.
        EXPECT_DOUBLE_EQ(c.calibratedXYZ().black.Y, black().Y);
    }
}

// With type 0 the LUT starts at 0, so the single reading is the native black, 0.2.
TEST_F(BlackStepsTest, BlackLevelTypeZeroOnlyMeasures)
{
    c.target().blackLevel.type = 0;
    Logic::MCAdjustBlackLevel step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(panel.measures, 1u);
    EXPECT_EQ(panel.patches, (std::vector<std::string>{"0 0 0"}));
    EXPECT_DOUBLE_EQ(dx.lutR.front(), 0.0);
    EXPECT_DOUBLE_EQ(c.calibratedXYZ().black.Y, 0.2);
}

// Calls one round of the loop directly. It is done when the reading is within 0.05 of the target,
// here 0.46 against 0.5, or when the offset already sits at the end it would have to pass;
// otherwise it moves the offset, staying above 0 and at most at 0.045.
TEST_F(BlackStepsTest, NoRoomLeftEndsTheLevelLoop)
{
    Logic::MCAdjustBlackLevel step;
    const struct {
        const char* what;
        double offset, target, measured;
        bool done;
    } cases[] = {
        {"at the top step, still too dark", 0.045, 10.0, 0.3, true},
        {"at zero, still too bright", 0.0, 0.1, 0.5, true},
        {"within 0.05", 0.01, 0.5, 0.46, true},
        {"room to go", 0.0, 0.6, 0.2, false},
        {"a white of no luminance saturates the step", 0.0, 0.6, 0.2, false},
    };
    for (const auto& k : cases) {
        double offset = k.offset;
        // The white luminance is picked by the wording of the case, so rewording that entry would
        // silently turn it into a plain 120 case.
        const double white = std::string(k.what).find("no luminance") != std::string::npos ? 0.0 : 120.0;
        EXPECT_EQ(step.adjustBlackLevel(&c, k.target, k.measured, white, &offset), k.done) << k.what;
        if (!k.done) {
            EXPECT_GT(offset, 0.0) << k.what;
            EXPECT_LE(offset, 0.045) << k.what;
        }
    }
}

class BlackStepsBlindModelTest : public BlackStepsTest {
protected:
    BlackStepsBlindModelTest() : BlackStepsTest("RK119") {}
};

TEST_F(BlackStepsBlindModelTest, TheFirstRoundWorksBlind)
{
    std::vector<std::string> order;
    panel.order = &order;
    c.target().blackLevel.type = 1;
    c.target().blackLevel.level = 0.6;
    Logic::MCAdjustBlackLevel step;
    ASSERT_EQ(runStep(c, step), 0);
    // Round 0 takes a black of 0: a LUT goes out before the first reading.
    EXPECT_FALSE(dx.lutR.empty());
    ASSERT_FALSE(order.empty());
    EXPECT_LT(std::fabs(black().Y - 0.6), 0.05);

    // Black-level type 0 on this model: only the target curve, nothing shown or measured.
    panel.patches.clear();
    panel.measures = 0;
    c.target().blackLevel.type = 0;
    Logic::MCAdjustBlackLevel level;
    ASSERT_EQ(runStep(c, level), 0);
    EXPECT_TRUE(panel.patches.empty());
    EXPECT_EQ(panel.measures, 0u);
    // And the balance leaves even the LUT alone.
    dx.journal.clear();
    Logic::MCAdjustBlackBalance balance;
    ASSERT_EQ(runStep(c, balance), 0);
    EXPECT_FALSE(dx.called("setFrontLUT"));
}

TEST_F(BlackStepsTest, BlackBalanceReachesTheTargetColour)
{
    const struct {
        MCPolicy policy;
        bool quantized;
    } cases[] = {{1, false}, {0, true}};
    for (const auto& k : cases) {
        dx.lutR.clear();
        dx.lutG.clear();
        dx.lutB.clear();
        c.target().policy = k.policy;
        c.target().blackLevel.type = 2;
        c.target().blackLevel.level = 0.8;
        c.target().blackLevel.black = colour{};
        c.target().blackLevel.black.x = 0.3127;
        c.target().blackLevel.black.y = 0.3290;
        auto step = MCAdjustBlack::New(k.policy, c.target().blackLevel);
        ASSERT_EQ(runStep(c, *step), 0);
        colour target = colour{};
        target.x = 0.3127;
        target.y = 0.3290;
        target.Y = 0.8;
        Colour_Yxy2XZ(&target);
        const colour fresh = black();
        EXPECT_LT(std::fabs(CIEDeltaE(target, fresh)), 0.5) << k.policy;
        // Five colours measured first: white, red, green, blue, black.
        EXPECT_EQ(std::vector<std::string>(panel.patches.begin(), panel.patches.begin() + 6),
                  (std::vector<std::string>{"1 1 1", "1 0 0", "0 1 0", "0 0 1", "0 0 0", "0 0 0"}));
        for (const auto* lut : {&dx.lutR, &dx.lutG, &dx.lutB}) {
            const double steps = lut->front() / (0.045 / 256);
            if (k.quantized) {
                EXPECT_NEAR(steps, std::round(steps), 1e-6);
                EXPECT_LE(lut->front(), 0.045);
            }
        }
        // The native black is bluish, so reaching the target takes more red than blue: about
        // 0.0059 of full red against 0.0038 of full blue.
        EXPECT_NE(dx.lutR.front(), dx.lutB.front()); // a channel of its own each
        panel.patches.clear();
    }
}

TEST_F(BlackStepsTest, TheTargetBlackIsRaisedToWhatThePanelReaches)
{
    PrimaryColours p = fullPanel();
    p.black = panel.nativeBlack;
    colour target{};
    target.x = 0.3127;
    target.y = 0.3290;
    const struct {
        double Y;
        const char* what;
    } cases[] = {{0.01, "below the reachable"}, {-1.0, "negative"}, {5.0, "above"}};
    // 0 means that no low case has run yet. The first one sets the value and the next must match
    // it, since targets below the reachable black are raised to the same one.
    double reachable = 0.0;
    for (const auto& k : cases) {
        target.Y = k.Y;
        const colour r = MCAdjustBlack::recalcTargetBlack(target, p);
        if (k.Y < 1.0) {
            EXPECT_GT(r.Y, 0.2) << k.what; // more than the native black: some red and green added
            if (reachable == 0.0)
                reachable = r.Y;
            EXPECT_DOUBLE_EQ(r.Y, reachable) << k.what;
        } else {
            EXPECT_DOUBLE_EQ(r.Y, 5.0);
        }
        EXPECT_NEAR(r.X / (r.X + r.Y + r.Z), 0.3127, 1e-9);
    }
    // The reachable black is the lowest of the three that needs no negative amount of a primary.
    double lowest = 1e9;
    // Each channel in turn is left alone while the other two bring the native black to the target
    // chromaticity. Here only leaving blue alone works, with about 0.0021 of red and 0.0011 of
    // green: 0.2 + 0.0021 * 25.5 + 0.0011 * 85.8 is about 0.35.
    for (int channel = 0; channel < 3; ++channel) {
        const auto pair = MCAdjustBlack::targetBlackWithNoChangeOnOneColor(target, p, channel);
        if (!pair.negative)
            lowest = std::min(lowest, pair.Y);
    }
    EXPECT_DOUBLE_EQ(reachable, lowest);

    // A target on the line through two primaries: those two give no solution.
    target.x = (0.64 + 0.30) / 2;
    // The midpoint is 0.47, 0.465. Mixing red and green only moves along their line, so it cannot
    // cancel the part of the native black that lies off it.
    target.y = (0.33 + 0.60) / 2;
    PrimaryColours line = p;
    line.red = colour_xy(0.64, 0.33, 25.5);
    line.green = colour_xy(0.30, 0.60, 85.8);
    try {
        MCAdjustBlack::targetBlackWithNoChangeOnOneColor(target, line, 2);
        ADD_FAILURE() << "no throw";
    } catch (const dxerror_exception& e) {
        EXPECT_CODE(MCCode::NoColourMatrix, MCErrorCode(e));
    }
    EXPECT_NO_THROW(MCAdjustBlack::targetBlackWithNoChangeOnOneColor(target, line, 0));
    // And so does the raised target that needs it.
    EXPECT_THROW(MCAdjustBlack::recalcTargetBlack(target, line), dxerror_exception);
}

// Never reports the precision as met, so a loop that asks it cannot end by reaching its target.
DxBool neverDouble(unsigned, double, double, void*) { return 0; }
DxBool neverColour(unsigned, colour, colour, void*) { return 0; }

TEST_F(BlackStepsTest, LoopsAreBoundedAndTheLevelLoopReShowsBlackEveryTenthRound)
{
    c.setCheckPrecisionCallback(neverDouble, neverColour, nullptr);
    c.target().blackLevel.type = 1;
    c.target().blackLevel.level = 0.6;
    Logic::MCAdjustBlackLevel level;
    ASSERT_EQ(runStep(c, level), 0); // running out of rounds is no failure
    EXPECT_EQ(panel.measures, 50u);
    EXPECT_EQ(panel.patches, std::vector<std::string>(6, "0 0 0")); // once before, then rounds 0, 10, ... 40

    panel.measures = 0;
    panel.patches.clear();
    c.target().blackLevel.type = 2;
    Logic::MCAdjustBlackBalance balance;
    ASSERT_EQ(runStep(c, balance), 0);
    EXPECT_EQ(panel.measures, 9u + 10u); // the five colours (3 + 1 + 1 + 1 + 3 readings), then 10 rounds
    EXPECT_EQ(panel.patches.size(), 5u + 1u);
}

} // namespace
