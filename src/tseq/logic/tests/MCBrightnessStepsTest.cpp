/*
 * Runs the brightness steps and the initial gain step against a simulated panel and checks the
 * writes, waits, patches and final luminance. A step writes brightness or contrast to the fake
 * monitor, panelMeasure turns those settings into a reading through Panel::white, and the step
 * searches on from that reading. Tests shape the panel by replacing white: a slope, a jump, a
 * drift over the waited time or a dependence on contrast. The fake's journal keeps the order of
 * the writes, so it and the starting brightness must be reset between runs within one test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "logic/MCAdjustBrightness.h"
#include "logic/MCAdjustBrightnessMax.h"
#include "logic/MCAdjustBrightnessMin.h"
#include "logic/MCAdjustBrightnessValue.h"
#include "logic/cal/MCInitGain.h"
#include "tseq/MCResultCodes.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

// An arbitrary failure that no layer defines: the code under test only passes it on.
const DxError kInjectedCode = MCCode::Unexpected + 0x2222;

using Feature = MCMonitorControl::Feature;
// A handle that is never dereferenced here; tests use it as the key for the device id that selects
// the sensor kind.
void* const kSensor = reinterpret_cast<void*>(0x5E);

// A panel whose white luminance follows the fake monitor's brightness and contrast (and the time
// waited, for drift); black patches read a small constant.
struct Panel {
    FakeMonitorControl* dx = nullptr;
    std::function<double(const FakeMonitorControl&)> white;
    std::vector<std::string> patches;
    size_t measures = 0;
    DxError measureAnswer = 0;
    // The latest reading, so after a step it shows the luminance the step last saw.
    colour last{};
};

DxError panelPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    if (show)
        static_cast<Panel*>(user)->patches.push_back(rgbOf(*patch));
    return 0;
}

DxError panelMeasure(void*, colour patch, colour* result, void* user)
{
    auto* p = static_cast<Panel*>(user);
    ++p->measures;
    // Any patch with some drive reads as full white; only pure black gives 0.2. X and Z follow Y
    // in a fixed ratio, so the chromaticity does not move with the brightness.
    const double Y = patch.red + patch.green + patch.blue > 0.0 ? p->white(*p->dx) : 0.2;
    result->X = 0.9505 * Y;
    result->Y = Y;
    result->Z = 1.089 * Y;
    p->last = *result;
    // The result is filled in even when a failure code is returned.
    return p->measureAnswer;
}

// The value kind's answer, which the step itself drops.
class ValueProbe : public Logic::MCAdjustBrightnessValue {
public:
    using MCAdjustBrightnessValue::doAdjustBrightness;
};

class BrightnessStepsTest : public ::testing::Test {
protected:
    BrightnessStepsTest()
    {
        dx.brightnessMax = 4095;
        dx.brightness = 50;
        panel.dx = &dx;
        // The luminance runs from 5 at brightness 0 to 414.5 at 4095, and the starting brightness
        // of 50 gives 10. A target Y needs brightness (Y - 5) / 0.1, so 120 needs 1150.
        panel.white = [](const FakeMonitorControl& m) { return 0.1 * m.brightness + 5.0; };
        use(c);
    }
    void use(StepCalibrator& cal)
    {
        cal.setBaseCallback(panelPatch, panelMeasure, nullptr, &panel);
        cal.setSwingSensorCallback(logCorrelation, &correlation);
    }
    // Lists the steps written through setBrightnessForStep, in order. The name and its space take
    // 21 characters; writes by percentage do not match the prefix and are left out.
    std::vector<long> brightnessSets() const
    {
        std::vector<long> out;
        for (const auto& e : dx.journal)
            if (e.rfind("setBrightnessForStep ", 0) == 0)
                out.push_back(std::stol(e.substr(21)));
        return out;
    }
    // Goes through the factory and runStep, so it returns the step's code; whether the target was
    // reached is only told by ValueProbe.
    DxError runValue(StepCalibrator& cal, double target)
    {
        cal.target().brightness.type = 2;
        cal.target().brightness.value = target;
        auto step = Logic::MCAdjustBrightness::New(cal.target().brightness);
        return runStep(cal, *step);
    }

    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    Panel panel;
    CorrelationLog correlation;
    StepCalibrator c;
};

TEST_F(BrightnessStepsTest, FactoryByBrightnessType)
{
    const struct {
        MCBrightnessType type;
        const std::type_info& kind;
    } cases[] = {{0, typeid(Logic::MCAdjustBrightnessMax)},
                 {1, typeid(Logic::MCAdjustBrightnessMin)},
                 {2, typeid(Logic::MCAdjustBrightnessValue)},
                 {3, typeid(Logic::MCAdjustBrightnessMax)},
                 {-1, typeid(Logic::MCAdjustBrightnessMax)}};
    // Types outside 0 to 2, here 3 and -1, fall back to the maximum.
    for (const auto& k : cases) {
        MCTarget::Brightness b;
        b.type = k.type;
        const auto step = Logic::MCAdjustBrightness::New(b);
        EXPECT_EQ(typeid(*step), k.kind) << k.type;
        EXPECT_EQ(step->startProgress(), 10u);
        EXPECT_EQ(step->endProgress(), 11u);
        EXPECT_TRUE(step->isCancellable());
    }
}

// The device id decides the work around the write. In these cases 301 and 9 make the step show
// white and report one reading, 304 and 305 make it show black and use the sensor control, and 0
// does neither.
TEST_F(BrightnessStepsTest, MaximumAndMinimumBySensorKind)
{
    const struct {
        const char* what;
        MCBrightnessType type;
        int32_t id;
        std::vector<std::string> dxCalls; // brightness writes in order
        std::vector<std::string> patches;
        std::vector<unsigned> waits;
        size_t correlations;
    } cases[] = {
        {"maximum, external sensor", 0, 0, {"setBrightnessForStep 4095"}, {}, {500}, 0},
        {"maximum, swing sensor", 0, 301, {"setBrightnessForStep 4095"}, {"1 1 1"}, {500}, 1},
        {"maximum, front sensor", 0, 304, {"setBrightnessForStep 4095"}, {"0 0 0"}, {500, 500, 500}, 0},
        {"minimum, external sensor", 1, 0, {"setBrightnessForStep 0"}, {}, {}, 0},
        {"minimum, front sensor", 1, 305, {"setBrightnessForStep 0"}, {"0 0 0"}, {500, 500, 500}, 0},
        {"minimum, swing sensor: the raw ratio first",
         1,
         9,
         {"setBrightnessForPercentage 0", "setBrightnessForStep 0"},
         {"1 1 1"},
         {500},
         1},
    };
    for (const auto& k : cases) {
        FakeMonitorControl m;
        m.brightnessMax = 4095;
        ScopedMonitorControl scope(&m);
        panel.dx = &m;
        panel.patches.clear();
        correlation.calls.clear();
        md.ids[kSensor] = k.id;
        md.journal.clear();
        MCTarget::Brightness b;
        b.type = k.type;
        auto step = Logic::MCAdjustBrightness::New(b);
        ASSERT_EQ(runStep(c, *step), 0) << k.what;
        std::vector<std::string> writes;
        for (const auto& e : m.journal)
            if (e.rfind("setBrightness", 0) == 0)
                writes.push_back(e);
        EXPECT_EQ(writes, k.dxCalls) << k.what;
        EXPECT_EQ(panel.patches, k.patches) << k.what;
        EXPECT_EQ(m.waits, k.waits) << k.what;
        ASSERT_EQ(correlation.calls.size(), k.correlations) << k.what;
        if (k.correlations) {
            EXPECT_EQ(correlation.calls[0].flag, 1);
            // 414.5 at the maximum and 5.0 at the minimum, so the reported reading was taken after
            // the write.
            EXPECT_DOUBLE_EQ(correlation.calls[0].colour_.Y, k.type == 0 ? 0.1 * 4095 + 5.0 : 0.1 * 0 + 5.0);
        }
        // Only the front sensors may touch the sensor control; for the others its journal has to
        // stay empty.
        EXPECT_EQ(!md.journal.empty(), k.id == 304 || k.id == 305) << k.what;
    }
}

TEST_F(BrightnessStepsTest, SwingSensorWithoutCorrelationCallback)
{
    md.ids[kSensor] = 301;
    c.setSwingSensorCallback(nullptr, nullptr);
    for (MCBrightnessType type : {0, 1}) {
        MCTarget::Brightness b;
        b.type = type;
        auto step = Logic::MCAdjustBrightness::New(b);
        EXPECT_CODE(MCCode::Missing, runStep(c, *step)) << type;
    }
    // The value kind does without it while the luminance is in reach.
    EXPECT_EQ(runValue(c, 120.0), 0);
    EXPECT_NEAR(panel.last.Y, 120.0, 1.0);
}

// The search moves by 40 steps on the 4095 scale and by 10 on the 255 scale: from 50 to 90, 130,
// 170 or to 60, 70, 80. On the 8-bit panel only step 97 meets 150, with 1.5 * 97 + 5 = 150.5; step
// 96 gives 149, which is exactly 1 away and so not close enough.
TEST_F(BrightnessStepsTest, ValueSearchStepsByScaleDepth)
{
    const struct {
        const char* what;
        long max;
        double slope;
        std::vector<long> firstSets;
    } cases[] = {
        {"12-bit scale", 4095, 0.1, {90, 130, 170}},
        {"8-bit scale", 255, 1.5, {60, 70, 80}},
    };
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.waits.clear();
        dx.brightnessMax = k.max;
        dx.brightness = 50;
        const double slope = k.slope;
        panel.white = [slope](const FakeMonitorControl& m) { return slope * m.brightness + 5.0; };
        ASSERT_EQ(runValue(c, 150.0), 0) << k.what;
        const auto sets = brightnessSets();
        ASSERT_GE(sets.size(), 3u);
        EXPECT_EQ(std::vector<long>(sets.begin(), sets.begin() + 3), k.firstSets) << k.what;
        EXPECT_LT(std::fabs(panel.last.Y - 150.0), 1.0) << k.what;
        for (unsigned w : dx.waits)
            EXPECT_EQ(w, 1000u) << k.what;
        EXPECT_EQ(dx.waits.size(), sets.size()) << k.what; // a second of settling after every change
    }
}

// The panel spans 5 to 414.5, so 500 and 2 cannot be met. The step still returns 0 and leaves the
// brightness at the nearer end; only doAdjustBrightness tells, by returning false.
TEST_F(BrightnessStepsTest, ValueOutOfReachIsNoFailure)
{
    const struct {
        const char* what;
        double target;
        long lastSet;
    } cases[] = {{"brighter than the maximum", 500.0, 4095}, {"darker than the minimum", 2.0, 0}};
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.brightness = 50;
        StepCalibrator cal;
        use(cal);
        ValueProbe probe;
        cal.target().brightness.value = k.target;
        EXPECT_FALSE(probe.doAdjustBrightness(&cal)) << k.what;
        EXPECT_EQ(brightnessSets().back(), k.lastSet) << k.what;
        dx.brightness = 50;
        EXPECT_EQ(runValue(cal, k.target), 0) << k.what;
    }
}

TEST_F(BrightnessStepsTest, AClosedBracketWidensAndTwentyRoundsBoundIt)
{
    // A luminance jump the precision can never meet between two neighbouring steps.
    panel.white = [](const FakeMonitorControl& m) { return m.brightness < 2000 ? 290.0 : 310.0; };
    // Both targets close the bracket at 1999 and 2000. Widened by +3/-2 it becomes 1997 to 2003
    // with the middle 2000; by +12/-8 it becomes 1991 to 2012, whose middle 2001.5 is cut to 2001.
    const struct {
        double target;
        long afterClosing;
    } cases[] = {{300.0, 2000}, {301.0, 2001}}; // 300 widens by +3/-2, above 300 by +12/-8
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.brightness = 50;
        ValueProbe probe;
        c.target().brightness.value = k.target;
        EXPECT_FALSE(probe.doAdjustBrightness(&c));
        const auto sets = brightnessSets();
        // Search over from 50 by 40 up to 2010, one step under to 1970, then the bisection.
        const size_t searches = 49 + 1;
        ASSERT_EQ(sets.size(), searches + 20) << k.target;
        // Between 1970 and 2010 the bisection writes 1990, 2000, 1995, 1997, 1998 and 1999, after
        // which no step is left in between. The lookup skips the search writes before it.
        const auto closing = std::find(sets.begin() + searches, sets.end(), 1999);
        ASSERT_NE(closing, sets.end());
        EXPECT_EQ(*(closing + 1), k.afterClosing) << k.target;
    }
}

TEST_F(BrightnessStepsTest, LargeJumpsWaitForTheTemperatureCompensation)
{
    dx.features = {Feature::FlatfieldTCStatus};
    dx.brightness = 4000;
    // Puts the waits into the same journal as the writes, so their order can be compared.
    dx.journalWaits = true;
    ASSERT_EQ(runValue(c, 120.0), 0);
    EXPECT_LT(std::fabs(panel.last.Y - 120.0), 1.0);
    const std::vector<std::string> sixSeconds(6, "wait 1000");
    const std::vector<std::string> compensation = {"setFlatfieldTCStatus 1", "setGammaTCStatus 1"};
    // The first bisection step jumps from the search's low end (1120) to 2560.
    const auto low = std::find(dx.journal.begin(), dx.journal.end(), "setBrightnessForStep 1120");
    // 4000 reads 405 and 1120 reads 117, on either side of 120, and the middle of the two is 2560:
    // a jump of 1440 steps.
    auto it = std::find(low, dx.journal.end(), "setBrightnessForStep 2560");
    ASSERT_NE(it, dx.journal.end());
    std::vector<std::string> after(it + 1, it + 9);
    std::vector<std::string> expected = compensation;
    expected.insert(expected.end(), sixSeconds.begin(), sixSeconds.end());
    EXPECT_EQ(after, expected);
    // And the step ends with the compensation on and six seconds.
    std::vector<std::string> tail(dx.journal.end() - 8, dx.journal.end());
    EXPECT_EQ(tail, expected);

    // A model that keeps the compensation off gets the plain second.
    FakeMonitorControl off;
    off.features = {Feature::FlatfieldTCStatus};
    off.brightnessMax = 4095;
    off.brightness = 4000;
    ScopedMonitorControl scope(&off);
    panel.dx = &off;
    // The monitor offers the same feature as before, so it is the product name that keeps the
    // compensation untouched.
    StepCalibrator rk("RK121");
    use(rk);
    ASSERT_EQ(runValue(rk, 120.0), 0);
    EXPECT_FALSE(off.called("setFlatfieldTCStatus"));
}

TEST_F(BrightnessStepsTest, TheDriftingModelWaitsForAStableLuminance)
{
    StepCalibrator rk("RK119");
    use(rk);
    // 5 % too bright just after a change, settling over a minute of waiting.
    panel.white = [](const FakeMonitorControl& m) {
        // The excess shrinks evenly with the waited time: 5 % at 0 s, 2.5 % at 30 s, none from 60
        // s on. At 200 the full 5 % is 10, ten times the precision, so a brightness chosen early
        // is off once the panel settles.
        const double t = m.totalWaitMs() / 1000.0;
        return (0.1 * m.brightness + 5.0) * (1.0 + 0.05 * std::max(0.0, 1.0 - t / 60.0));
    };
    ValueProbe probe;
    rk.target().brightness.value = 200.0;
    EXPECT_TRUE(probe.doAdjustBrightness(&rk));
    EXPECT_LT(std::fabs(panel.last.Y - 200.0), 1.0);
    EXPECT_GT(dx.totalWaitMs(), 60000u);

    // A stable panel: one attempt, three readings five seconds apart.
    FakeMonitorControl steady;
    steady.brightnessMax = 4095;
    steady.brightness = 50;
    ScopedMonitorControl scope(&steady);
    panel.dx = &steady;
    panel.white = [](const FakeMonitorControl& m) { return 0.1 * m.brightness + 5.0; };
    panel.measures = 0;
    ValueProbe again;
    EXPECT_TRUE(again.doAdjustBrightness(&rk));
    const auto& w = steady.waits;
    ASSERT_GE(w.size(), 15u);
    EXPECT_EQ(std::vector<unsigned>(w.end() - 15, w.end()), std::vector<unsigned>(15, 1000u));
}

TEST_F(BrightnessStepsTest, SwingSensorBelowTheMinimumUsesTheContrast)
{
    md.ids[kSensor] = 301;
    dx.features = {Feature::Contrast, Feature::Mode};
    dx.flavor = 2; // contrast adjustable in this mode
    dx.brightnessMax = 255;
    dx.brightness = 100;
    panel.white = [](const FakeMonitorControl& m) { return (1.0 * m.brightness + 50.0) * m.contrast / 100.0; };
    // At brightness 0 the panel gives 50 at full contrast and 25 at contrast 50. A target of 35
    // therefore needs a contrast of about 70, while 20 stays out of reach.
    const struct {
        const char* what;
        double target;
        bool reached;
        bool contrastMoved;
    } cases[] = {{"reachable by contrast", 35.0, true, true}, {"still too bright at 50 %", 20.0, false, false}};
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.brightness = 100;
        dx.contrast = 100;
        correlation.calls.clear();
        ValueProbe probe;
        c.target().brightness.value = k.target;
        EXPECT_EQ(probe.doAdjustBrightness(&c), k.reached) << k.what;
        // Combined ratio 0: contrast to its middle, raw brightness 0.
        EXPECT_TRUE(dx.has("setContrastForStep 50")) << k.what;
        EXPECT_EQ(dx.has("setContrastForPercentage 0.64"), k.contrastMoved) << k.what;
        if (k.reached) {
            EXPECT_LT(std::fabs(panel.last.Y - k.target), 1.0) << k.what;
        }
        // The reference white, then the reading before the contrast search.
        ASSERT_EQ(correlation.calls.size(), 2u) << k.what;
        EXPECT_DOUBLE_EQ(correlation.calls[0].colour_.Y, k.target);
        EXPECT_DOUBLE_EQ(correlation.calls[1].colour_.Y, 50.0);
    }
    c.setSwingSensorCallback(nullptr, nullptr);
    dx.brightness = 100;
    dx.contrast = 100;
    ValueProbe probe;
    c.target().brightness.value = 35.0;
    // Below the raw minimum the step has to report its readings, so without the callback it
    // throws, unlike for a target within the brightness range.
    EXPECT_THROW(probe.doAdjustBrightness(&c), dxerror_exception);
}

TEST_F(BrightnessStepsTest, BrightnessOnlyKeepsTheValueKindOnTheRawScale)
{
    dx.features = {Feature::Contrast, Feature::Mode};
    dx.flavor = 2;
    const struct {
        bool brightnessOnly;
        bool contrastTouched;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.brightness = 50;
        c.target().brightness.type = 2;
        c.target().brightness.value = 120.0;
        auto step = Logic::MCAdjustBrightness::New(c.target().brightness);
        if (k.brightnessOnly)
            step->forceBrightnessOnly();
        ASSERT_EQ(runStep(c, *step), 0);
        EXPECT_EQ(dx.called("setContrastForPercentage"), k.contrastTouched) << k.brightnessOnly;
        // The panel's white ignores the contrast, so both scales can reach 120 and only the writes
        // tell them apart.
        EXPECT_LT(std::fabs(panel.last.Y - 120.0), 1.0);
    }
    // The minimum kind always takes the combined scale: below the raw minimum by the contrast.
    dx.journal.clear();
    auto min = Logic::MCAdjustBrightness::New(MCTarget::Brightness(MCBrightness{1, 0.0}));
    min->forceBrightnessOnly();
    ASSERT_EQ(runStep(c, *min), 0);
    // A contrast write despite forceBrightnessOnly shows that the minimum kind does not follow
    // that setting.
    EXPECT_TRUE(dx.has("setContrastForStep 50"));
}

TEST_F(BrightnessStepsTest, FailuresEndTheStepWithTheirCodes)
{
    // A failing reading comes back with its own code, while a failing monitor call is reported as
    // MonitorFailed although the fake returned Unexpected.
    const struct {
        const char* what;
        DxError measure;
        const char* fault;
        DxError result;
    } cases[] = {
        {"reading", kInjectedCode, nullptr, kInjectedCode},
        {"brightness write", 0, "setBrightnessForStep", MCCode::MonitorFailed},
        {"range", 0, "getRangeBrightnessForStep", MCCode::MonitorFailed},
    };
    for (const auto& k : cases) {
        dx.faults.clear();
        if (k.fault)
            dx.faults[k.fault] = MCCode::Unexpected;
        panel.measureAnswer = k.measure;
        dx.brightness = 50;
        EXPECT_EQ(runValue(c, 120.0), k.result) << k.what;
    }
}

TEST_F(BrightnessStepsTest, CancelDuringTheSearch)
{
    // Reaching 200 takes brightness 1950, some 48 search writes from 50, so the third wait falls
    // inside the search. The count stays at 3 because the step ends without waiting again.
    dx.onWait = [this](unsigned) {
        if (dx.waits.size() == 3)
            c.cancel();
    };
    EXPECT_CODE(MCCode::Cancelled, runValue(c, 200.0));
    EXPECT_EQ(dx.waits.size(), 3u);
}

// Native primaries of a wide panel, white their sum.
PrimaryColours widePanel()
{
    PrimaryColours p{};
    p.red = xyz(41.24, 21.26, 1.93);
    p.green = xyz(35.76, 71.52, 11.92);
    p.blue = xyz(18.05, 7.22, 95.05);
    p.white = xyz(95.05, 100.0, 108.9);
    return p;
}

// The step must write a diagonal matrix of gains between 0 and 1 with the largest at 1. The two
// inner targets are checked through the white that the gains make; the outer one cannot be met and
// leaves only red.
TEST_F(BrightnessStepsTest, InitialGainAimsTheWhiteAtTheTarget)
{
    const struct {
        const char* what;
        double x, y;
        double r, g, b; // expected diagonal
    } cases[] = {
        {"native white", 0.3127, 0.3290, 1.0, 1.0, 1.0},
        {"warmer white", 0.3457, 0.3585, 1.0, 0.0, 0.0}, // checked below by the white it makes
        {"outside the gamut: clamped", 0.70, 0.29, 1.0, 0.0, 0.0},
    };
    for (const auto& k : cases) {
        dx.matrices.clear();
        c.nativeXYZ() = widePanel();
        c.target().whitePoint.white = colour{};
        c.target().whitePoint.white.x = k.x;
        c.target().whitePoint.white.y = k.y;
        Logic::MCInitGain step;
        ASSERT_EQ(runStep(c, step), 0) << k.what;
        const auto& m = dx.matrices[1];
        for (int i = 0; i < 9; ++i) {
            if (i % 4 != 0) {
                EXPECT_EQ(m[i], 0.0) << k.what;
            }
            EXPECT_GE(m[i], 0.0);
            EXPECT_LE(m[i], 1.0);
        }
        // With the largest gain at 1, no more luminance is given up than the target colour needs.
        EXPECT_NEAR(std::max({m[0], m[4], m[8]}), 1.0, 1e-12) << k.what;
        // The gained primaries add up to the target chromaticity where it lies inside the gamut.
        const PrimaryColours p = widePanel();
        const double X = m[0] * p.red.X + m[4] * p.green.X + m[8] * p.blue.X;
        const double Y = m[0] * p.red.Y + m[4] * p.green.Y + m[8] * p.blue.Y;
        const double Z = m[0] * p.red.Z + m[4] * p.green.Z + m[8] * p.blue.Z;
        // Picks the two targets inside the gamut, with y 0.3290 and 0.3585; the clamped one has
        // 0.29. A new case has to fit this split.
        if (k.y > 0.3) {
            EXPECT_NEAR(X / (X + Y + Z), k.x, 1e-3) << k.what;
            EXPECT_NEAR(Y / (X + Y + Z), k.y, 1e-3) << k.what;
        } else {
            EXPECT_EQ(m[4], 0.0) << k.what;
            EXPECT_EQ(m[8], 0.0) << k.what;
        }
    }
}

TEST_F(BrightnessStepsTest, InitialGainWithoutUsablePrimaries)
{
    PrimaryColours p = widePanel();
    // Blue as the sum of red and green makes the primaries linearly dependent, so there is no
    // inverse to compute gains with, and the step must fail before it writes a matrix.
    p.blue = xyz(41.24 + 35.76, 21.26 + 71.52, 1.93 + 11.92); // red plus green: on one line
    c.nativeXYZ() = p;
    Logic::MCInitGain step;
    EXPECT_CODE(MCCode::NoColourMatrix, runStep(c, step));
    EXPECT_FALSE(dx.called("setColorMatrix"));
}

} // namespace
