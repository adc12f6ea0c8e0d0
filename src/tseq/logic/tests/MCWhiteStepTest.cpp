/*
 * Runs the white adjustment step in a closed loop against a simulated panel and checks where it
 * ends. The step writes gains into matrix 1 of the fake monitor, gainMeasure computes the next
 * reading from that matrix and the brightness, and the step corrects again from there. The fixture
 * wires panel, fakes and calibrator together, so a test sets a target, calls runStep and inspects
 * the panel, the stored results and the journal of monitor calls. Some tests also call the step's
 * helpers directly on a probe object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "logic/MCColourArithmetic.h"
#include "logic/cal/MCAdjustWhite.h"

namespace {

// A panel whose white follows the colour-matrix gains through a per-channel tone (so one linear
// correction is never exact) and the brightness step.
struct GainPanel {
    FakeMonitorControl* dx = nullptr;
    PrimaryColours native{};
    double tone[3] = {2.2, 2.05, 2.35};
    std::vector<std::string> patches;
    size_t measures = 0;
    bool dark = false;

    // Linear in the brightness setting: 2000 gives 220 and 4095 gives 429.5. The brightness
    // targets used below are placed around these two values.
    double luminance() const { return 20.0 + 0.1 * dx->brightness; }
    // Sums the three primaries, each weighted by its diagonal gain raised to its own tone. A gain
    // of 0.5 on red leaves 0.5^2.2, about 0.22, of its light, so a correction that assumes a
    // linear response lands beside the target and needs another round.
    colour white() const
    {
        const auto& m = dx->matrices[1];
        const double g[3] = {m[0], m[4], m[8]};
        const colour* p[3] = {&native.red, &native.green, &native.blue};
        colour out{};
        for (int i = 0; i < 3; ++i) {
            const double f = std::pow(std::max(0.0, g[i]), tone[i]) * luminance() / 100.0;
            out.X += f * p[i]->X;
            out.Y += f * p[i]->Y;
            out.Z += f * p[i]->Z;
        }
        return out;
    }
};

DxError gainPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    // Hide calls are ignored, so the size of patches counts shown patches alone.
    if (show)
        static_cast<GainPanel*>(user)->patches.push_back(rgbOf(*patch));
    return 0;
}

DxError gainMeasure(void*, colour, colour* result, void* user)
{
    auto* p = static_cast<GainPanel*>(user);
    ++p->measures;
    // A dark panel still answers 0 with X, Y and Z at zero, so the step has to notice the missing
    // light from the values.
    const colour w = p->dark ? colour{} : p->white();
    result->X = w.X;
    result->Y = w.Y;
    result->Z = w.Z;
    return 0;
}

// These two refuse each precision check, which keeps the loop going until something else stops it.
// They are registered together because the built-in rules stay in force when just one is set.
DxBool never(unsigned, double, double, void*) { return 0; }
DxBool neverColour(unsigned, colour, colour, void*) { return 0; }

PrimaryColours nativePanel()
{
    PrimaryColours p{};
    p.red = xyz(41.24, 21.26, 1.93);
    p.green = xyz(35.76, 71.52, 11.92);
    p.blue = xyz(18.05, 7.22, 95.05);
    p.white = xyz(95.05, 100.0, 108.9);
    return p;
}

class WhiteStepTest : public ::testing::Test {
protected:
    WhiteStepTest()
    {
        dx.brightnessMax = 4095;
        dx.brightness = 4095;
        dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dx.directFollowsDoubles = true;
        panel.dx = &dx;
        panel.native = nativePanel();
        c.setBaseCallback(gainPatch, gainMeasure, nullptr, &panel);
        c.nativeXYZ() = nativePanel();
        // The stored native colours must match what the panel emits at unit gains and brightness
        // 4095: a luminance of 429.5 over 100 is the factor 4.295. A change to luminance() or to
        // the starting brightness has to be repeated here.
        for (colour* n : {&c.nativeXYZ().red, &c.nativeXYZ().green, &c.nativeXYZ().blue, &c.nativeXYZ().white}) {
            n->X *= 4.295;
            n->Y *= 4.295;
            n->Z *= 4.295;
        }
        aimAt(0.3457, 0.3585);
        c.target().brightness.type = 0;
    }
    void aimAt(double x, double y)
    {
        c.target().whitePoint.white = colour{};
        c.target().whitePoint.white.x = x;
        c.target().whitePoint.white.y = y;
    }
    // Scales the aimed chromaticity to luminance Y. For x 0.3127, y 0.3290 and Y 100 this gives X
    // of about 95.05 and Z of about 108.9.
    colour freshTarget(double Y) const
    {
        colour t = c.target().whitePoint.white;
        t.Y = Y;
        t.X = t.x * Y / t.y;
        t.Z = (1.0 - t.x - t.y) * Y / t.y;
        return t;
    }
    // Matches by prefix, so the argument sets how wide the count is: "setColorMatrix" also takes
    // in setColorMatrixDirect entries, while "setColorMatrix 1" does not.
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& e : dx.journal)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }

    // The order of these members matters: each scope takes the address of the fake above it, and
    // destruction runs in reverse, so the calibrator goes first and each fake outlives its scope.
    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    GainPanel panel;
    StepCalibrator c;
};

TEST_F(WhiteStepTest, TheWhiteReachesTheTargetInSeveralRounds)
{
    const struct {
        double x, y;
    } targets[] = {{0.3457, 0.3585}, {0.2831, 0.2971}, {0.3127, 0.3390}};
    for (const auto& t : targets) {
        // Without this reset, the gains found for the previous target would be the starting point
        // for this one.
        dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        panel.measures = 0;
        aimAt(t.x, t.y);
        Logic::MCAdjustWhite step;
        ASSERT_EQ(runStep(c, step), 0);
        EXPECT_GT(panel.measures, 2u) << t.x;
        const colour fresh = panel.white();
        colour measured = fresh;
        // The target borrows the panel's own Y, so this compares chromaticity and leaves out the
        // luminance lost to lower gains.
        EXPECT_LT(std::fabs(CIEDeltaE(freshTarget(fresh.Y), measured)), 0.2) << t.x;
        // Equality with the panel's present white shows that the stored results belong to the
        // gains finally left in the matrix.
        EXPECT_DOUBLE_EQ(c.justCalibratedWhite().Y, fresh.Y);
        EXPECT_DOUBLE_EQ(c.calibratedXYZ().white.X, fresh.X);
        const auto& m = dx.matrices[1];
        EXPECT_DOUBLE_EQ(std::max({m[0], m[4], m[8]}), 1.0);
        for (unsigned w : dx.waits)
            EXPECT_EQ(w, 500u);
    }
}

TEST_F(WhiteStepTest, AWhiteAlreadyOnTargetTakesOneRound)
{
    // At unit gains the primaries add up to 95.05, 100, 108.9, which is x 0.3127 and y 0.3290, so
    // the first reading already passes and nothing needs writing.
    aimAt(0.3127, 0.3290);
    Logic::MCAdjustWhite step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(panel.measures, 1u);
    EXPECT_EQ(panel.patches, (std::vector<std::string>{"1 1 1"}));
    EXPECT_EQ(count("setColorMatrix"), 0u);
    EXPECT_EQ(count("setBrightness"), 0u);
}

TEST_F(WhiteStepTest, HundredRoundsAtMostWithThePatchEveryTenth)
{
    c.setCheckPrecisionCallback(never, neverColour, nullptr);
    Logic::MCAdjustWhite step;
    ASSERT_EQ(runStep(c, step), 0); // running out of rounds is no failure
    EXPECT_EQ(panel.measures, 100u);
    EXPECT_EQ(panel.patches.size(), 10u);
    EXPECT_EQ(count("setColorMatrix 1"), 100u);
}

TEST_F(WhiteStepTest, AMatrixSeenTwentyTimesGivesWayToTheBestOne)
{
    // The direct form never changes: every round finds the same matrix.
    dx.directFollowsDoubles = false;
    dx.directMatrices[1] = {1024, 0, 0, 0, 1000, 0, 0, 0, 990};
    c.setCheckPrecisionCallback(never, neverColour, nullptr);
    Logic::MCAdjustWhite step;
    ASSERT_EQ(runStep(c, step), 0);
    // Counts the direct reads that come before the first direct write: 20 of them place that write
    // at the twentieth sighting.
    size_t reads = 0;
    for (const auto& e : dx.journal) {
        if (e == "setColorMatrixDirect 1")
            break;
        reads += e == "getColorMatrixDirect 1";
    }
    EXPECT_EQ(reads, 20u);
    EXPECT_EQ(dx.directMatrices[1], (std::array<int16_t, 9>{1024, 0, 0, 0, 1000, 0, 0, 0, 990}));
    // The running gains are still written in that round and after.
    EXPECT_EQ(count("setColorMatrix 1"), 100u);

    Logic::MCAdjustWhite probe;
    int16_t a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    int16_t b[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    const colour target = freshTarget(100.0);
    colour near = target;
    near.X *= 1.001;
    colour far = target;
    far.X *= 1.05;
    // One sighting of a with X off by 0.1%, then b with X off by 5%: 18 in the loop and one after
    // it stay without effect. The next call returns true and overwrites b with the contents of a.
    EXPECT_FALSE(probe.checkGainOscillation(target, near, &a));
    for (int i = 0; i < 18; ++i)
        EXPECT_FALSE(probe.checkGainOscillation(target, far, &b));
    EXPECT_FALSE(probe.checkGainOscillation(target, far, &b)); // the 20th sighting of b comes next
    EXPECT_TRUE(probe.checkGainOscillation(target, far, &b));
    EXPECT_EQ(b[0], 1); // a has the smaller difference
}

TEST_F(WhiteStepTest, BrightnessNudgesFollowTheTargetKind)
{
    // At 2000 the panel gives 220, so 280 and 320 ask for more light and 150 for less. At 4095 it
    // gives 429.5, so 500 cannot be reached and no brightness write is expected.
    const struct {
        const char* what;
        MCBrightnessType type;
        double value;
        long start;
        long firstSet; // 0: none
    } cases[] = {
        {"value above: raise by one", 2, 280.0, 2000, 2001},
        {"value above 300 on 12 bits: raise by four", 2, 320.0, 2000, 2004},
        {"value below: lower by one", 2, 150.0, 2000, 1999},
        {"value out of reach at the maximum: chromaticity only", 2, 500.0, 4095, 0},
    };
    for (const auto& k : cases) {
        dx.journal.clear();
        dx.matrices[1] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dx.brightness = k.start;
        aimAt(0.3127, 0.3290);
        c.target().brightness.type = k.type;
        c.target().brightness.value = k.value;
        Logic::MCAdjustWhite step;
        ASSERT_EQ(runStep(c, step), 0) << k.what;
        long first = 0;
        for (const auto& e : dx.journal)
            if (e.rfind("setBrightnessForStep ", 0) == 0) {
                // The prefix including its space is 21 characters long, so the number starts
                // there. When no entry matches, first stays 0, which is the table's mark for no
                // write.
                first = std::stol(e.substr(21));
                break;
            }
        EXPECT_EQ(first, k.firstSet) << k.what;
    }

    // Type 0 keeps the luminance passed in. Type 2 puts the wanted 200 in its place at brightness
    // 2000, but at brightness 0 the measured 123 comes back.
    Logic::MCAdjustWhite probe;
    c.target().brightness.type = 0;
    EXPECT_DOUBLE_EQ(probe.targetWhiteXYZ(&c, 123.0).Y, 123.0);
    c.target().brightness.type = 2;
    c.target().brightness.value = 200.0;
    dx.brightness = 2000;
    EXPECT_DOUBLE_EQ(probe.targetWhiteXYZ(&c, 123.0).Y, 200.0);
    dx.brightness = 0;
    EXPECT_DOUBLE_EQ(probe.targetWhiteXYZ(&c, 123.0).Y, 123.0);
}

TEST_F(WhiteStepTest, AMinimumTargetNeverRaisesAMaximumNeverLowers)
{
    Logic::MCAdjustWhite probe;
    const colour target = freshTarget(300.0);
    colour dim = freshTarget(200.0); // every channel short
    Logic::MCRGBGain g{0.9, 0.9, 0.9};
    int direction = 0;
    // All channels fall short by the same factor, 200 against 300, so the balance is already
    // right: direction 1 asks for more brightness, and the equal gains of 0.9 are scaled up to 1.
    EXPECT_FALSE(probe.adjustWhite(&c, target, dim, &g, &direction));
    EXPECT_EQ(direction, 1);
    EXPECT_DOUBLE_EQ(std::max({g.red, g.green, g.blue}), 1.0);

    // The step applies the direction only where the kind allows it.
    c.setCheckPrecisionCallback(never, neverColour, nullptr);
    for (MCBrightnessType type : {0, 1}) {
        dx.journal.clear();
        dx.brightness = 2000;
        c.target().brightness.type = type;
        Logic::MCAdjustWhite step;
        ASSERT_EQ(runStep(c, step), 0);
        for (const auto& e : dx.journal)
            if (e.rfind("setBrightnessForStep ", 0) == 0) {
                const long v = std::stol(e.substr(21));
                if (type == 1)
                    EXPECT_LE(v, 2000) << "minimum raised";
                else
                    EXPECT_GE(v, 2000) << "maximum lowered";
            }
    }
}

TEST_F(WhiteStepTest, AWhiteOfNoLuminanceFailsWithoutWritingGains)
{
    panel.dark = true;
    dx.brightness = 2000;
    c.target().brightness.type = 2;
    c.target().brightness.value = 200.0;
    Logic::MCAdjustWhite step;
    EXPECT_EQ(runStep(c, step), MCCode::NoColourMatrix);
    EXPECT_EQ(count("setColorMatrix 1"), 0u);
}

TEST_F(WhiteStepTest, FrontSensorBlackCancelAfterTheLoop)
{
    // The key is the sensor pointer that StepCalibrator passes by default. With this id the step
    // shows a black patch after the white one and updates the black cancel parameter once.
    md.ids[reinterpret_cast<void*>(0x5E)] = 304;
    aimAt(0.3127, 0.3290);
    Logic::MCAdjustWhite step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(panel.patches, (std::vector<std::string>{"1 1 1", "0 0 0"}));
    EXPECT_EQ(md.journal, (std::vector<std::string>{"updateBlackCancelParam"}));
}

TEST_F(WhiteStepTest, ACancelRequestEndsTheLoopAtTheNextRound)
{
    c.setCheckPrecisionCallback(never, neverColour, nullptr);
    // The request is made from inside a wait, once three waits are on record. The loop must then
    // end before a fourth reading is taken.
    dx.onWait = [this](unsigned) {
        if (dx.waits.size() == 3)
            c.cancel();
    };
    Logic::MCAdjustWhite step;
    EXPECT_EQ(runStep(c, step), MCCode::Cancelled);
    EXPECT_EQ(panel.measures, 3u);
}

} // namespace
