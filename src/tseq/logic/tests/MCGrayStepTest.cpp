/*
 * Checks the gray adjustment steps against a simulated panel whose gray is shaped by the three
 * front LUTs of the fake monitor control. The step shows a gray, reads it through the callbacks
 * and writes new LUTs, and since the panel looks them up at each reading, a write changes the next
 * result. The fixture starts from linear ramps and notes the gray levels shown, from which the
 * tests derive the tones the step chose. Other tests call the tone selection, clip level and fill
 * functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCToneCurve.h"
#include "logic/cal/MCAdjustGray.h"
#include "logic/cal/MCAdjustGrayBalance.h"

namespace {

using Logic::MCAdjustGray;
using Logic::MCAdjustGrayBalance;

// A panel whose gray follows the three front LUTs, each channel through a tone of its own (near
// linear: the correction works in light, so a steep panel tone would need far more rounds).
struct LUTPanel {
    FakeMonitorControl* dx = nullptr;
    PrimaryColours full{};
    // The unequal exponents pull the channels apart in the middle while 0 and 1 stay fixed, which
    // gives the gray a tint that the step has to remove.
    double tone[3] = {1.0, 1.08, 0.93};
    colour black = xyz(0.1, 0.1, 0.12);
    std::vector<double> grays; // gray levels shown, 0..1
    size_t measures = 0;

    // The LUT index is the rounded level: 128 / 255 in a table of 256 selects entry 128. An empty
    // LUT passes the level through, and black is added once as a floor.
    colour show(const colour& patch) const
    {
        const std::vector<double>* luts[3] = {&dx->lutR, &dx->lutG, &dx->lutB};
        const double in[3] = {patch.red, patch.green, patch.blue};
        const colour* p[3] = {&full.red, &full.green, &full.blue};
        colour out = black;
        for (int k = 0; k < 3; ++k) {
            const auto& lut = *luts[k];
            double v = in[k];
            if (!lut.empty())
                v = lut[static_cast<size_t>(std::lround(in[k] * (lut.size() - 1)))];
            const double f = std::pow(v, tone[k]);
            out.X += f * p[k]->X;
            out.Y += f * p[k]->Y;
            out.Z += f * p[k]->Z;
        }
        return out;
    }
};

DxError lutPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    auto* p = static_cast<LUTPanel*>(user);
    // White, black and coloured patches are left out, so the list holds just the grays in between.
    if (show && patch->red == patch->green && patch->green == patch->blue && patch->red > 0 && patch->red < 1)
        p->grays.push_back(patch->red);
    return 0;
}

DxError lutMeasure(void*, colour patch, colour* result, void* user)
{
    auto* p = static_cast<LUTPanel*>(user);
    ++p->measures;
    const colour c = p->show(patch);
    result->X = c.X;
    result->Y = c.Y;
    result->Z = c.Z;
    return 0;
}

// An answer of 1 means within precision, so a tone is accepted at its first reading and the LUT is
// not rewritten.
DxBool alwaysDouble(unsigned, double, double, void*) { return 1; }
DxBool alwaysColour(unsigned, colour, colour, void*) { return 1; }

class GrayCalibrator : public StepCalibrator {
public:
    using StepCalibrator::StepCalibrator;
    // Left empty, the tones make the step use its default list; a test fills them to impose its
    // own.
    std::vector<unsigned> grayBalanceTones() const override { return tones; }
    double minimumAdjustBrightness() const override { return minimum; }
    std::vector<unsigned> tones;
    double minimum = 0.0;
};

class GrayStepTest : public ::testing::Test {
protected:
    GrayStepTest() { setUp(c); }
    // Also called for a second calibrator: the LUTs of the shared fake are then replaced by ramps
    // of that calibrator's size.
    void setUp(GrayCalibrator& cal)
    {
        panel.dx = &dx;
        panel.full.red = xyz(41.24, 21.26, 1.93);
        panel.full.green = xyz(35.76, 71.52, 11.92);
        panel.full.blue = xyz(18.05, 7.22, 95.05);
        cal.setBaseCallback(lutPatch, lutMeasure, nullptr, &panel);
        cal.target().policy = 2;
        dx.readBackLUT = true;
        std::vector<double> ramp(cal.lutSize());
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<double>(i) / (ramp.size() - 1);
        dx.lutR = dx.lutG = dx.lutB = ramp;
        dx.frontLUTSize = static_cast<int32_t>(cal.lutSize());
    }
    std::vector<unsigned> tonesShown(unsigned n) const
    {
        std::vector<unsigned> out;
        for (double g : panel.grays) {
            const unsigned t = static_cast<unsigned>(std::lround(g * (n - 1)));
            // Repeats in a row are merged, since a tone may be shown again in a later round; a
            // tone that returned after another one would be listed twice.
            if (out.empty() || out.back() != t)
                out.push_back(t);
        }
        return out;
    }

    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    LUTPanel panel;
    GrayCalibrator c;
};

TEST_F(GrayStepTest, FactoryAndTheStepThatDoesNothing)
{
    MCTarget::RGBGamma same;
    MCTarget::RGBGamma different;
    different.blue.gamma = 2.4;
    const struct {
        MCPolicy policy;
        const MCTarget::RGBGamma* gamma;
        // Gray balance is expected for policies 1 and 2 when the three channels share one gamma;
        // policy 0, or a blue gamma of 2.4, leads to a different step.
        bool balance;
    } cases[] = {{0, &same, false}, {1, &same, true}, {2, &same, true}, {1, &different, false}};
    for (const auto& k : cases) {
        const auto step = MCAdjustGray::New("S", "P", k.policy, *k.gamma);
        EXPECT_EQ(dynamic_cast<MCAdjustGrayBalance*>(step.get()) != nullptr, k.balance) << k.policy;
    }
    CallbackLog log;
    c.setBaseCallback(logPatch, logMeasure, logProgress, &log);
    auto none = MCAdjustGray::New("S", "P", 0, same);
    ASSERT_EQ(runStep(c, *none), 0);
    EXPECT_TRUE(log.progress.empty());
    EXPECT_TRUE(log.patches.empty());
    EXPECT_TRUE(dx.journal.empty());
}

TEST_F(GrayStepTest, DefaultTonesScaleFromTheClipLevel)
{
    c.setCheckPrecisionCallback(alwaysDouble, alwaysColour, nullptr);
    MCAdjustGrayBalance step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_EQ(tonesShown(256), (std::vector<unsigned>{12, 25, 38, 51, 63, 76, 89, 102, 115, 128, 140, 153}));
    EXPECT_FALSE(dx.called("setFrontLUT")); // every tone within precision at once

    GrayCalibrator ten("RK120", reinterpret_cast<void*>(0x5E), MCCalibrator::kFlag10BitLUT);
    setUp(ten);
    ten.setCheckPrecisionCallback(alwaysDouble, alwaysColour, nullptr);
    panel.grays.clear();
    MCAdjustGrayBalance again;
    ASSERT_EQ(runStep(ten, again), 0);
    // These are the 8-bit tones times exactly 4, from 12 to 48 and from 153 to 612. Scaling by
    // 1023 / 255 would put the last one near 614.
    EXPECT_EQ(tonesShown(1024), (std::vector<unsigned>{48, 100, 152, 204, 252, 304, 356, 408, 460, 512, 560, 612}));

    // A green table whose last 20 entries are at 1.0: the clip level is n - 20.
    std::vector<double> table(256);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = std::min(1.0, i / 236.0); // 236 ... 255 at 1.0
    c.target().gamma.green = MCTarget::Gamma(1, 2.2, table.data(), table.size());
    // Entry 236 is the first at 1.0, and that index is the clip level.
    EXPECT_EQ(MCAdjustGrayBalance::calculateClipLevel(&c), 236u);
    for (double& v : table)
        v = 1.0;
    c.target().gamma.green = MCTarget::Gamma(1, 2.2, table.data(), table.size());
    // A table at 1.0 throughout gives the last index, not 0, so the tones are not scaled down to
    // nothing.
    EXPECT_EQ(MCAdjustGrayBalance::calculateClipLevel(&c), 255u);
    c.target().gamma.green = MCTarget::Gamma(1, 2.2, table.data(), 100); // other size: not read
    EXPECT_EQ(MCAdjustGrayBalance::calculateClipLevel(&c), 255u);
}

TEST_F(GrayStepTest, ToneValidation)
{
    std::vector<double> trc(256);
    MCCalcTargetTRC(MCTarget::Gamma(), 100.0, 0.1, trc);
    // The end points 0 and 255 are dropped, and the doubled 128 counts once.
    EXPECT_EQ(MCAdjustGrayBalance::validateAdjustmentTones(trc, {0, 128, 128, 255}), (std::vector<unsigned>{128}));
    EXPECT_TRUE(MCAdjustGrayBalance::validateAdjustmentTones(trc, {}).empty());
    // 300 lies beyond the 256 entries and must go before it could serve as an index; the rest
    // comes back sorted.
    EXPECT_EQ(MCAdjustGrayBalance::validateAdjustmentTones(trc, {200, 40, 300, 40}), (std::vector<unsigned>{40, 200}));
    for (size_t i = 220; i < trc.size(); ++i)
        trc[i] = 1.0; // a clipped top
    // 220, 230 and 240 share the target 1.0, so the lowest stands for them.
    EXPECT_EQ(MCAdjustGrayBalance::validateAdjustmentTones(trc, {100, 220, 230, 240}),
              (std::vector<unsigned>{100, 220}));
}

TEST_F(GrayStepTest, PolicyOneStartsAtTheLowestWorthyTone)
{
    c.target().policy = 1;
    c.minimum = 2.0;
    c.tones = {10, 20, 30, 33, 40, 90};
    c.setCheckPrecisionCallback(alwaysDouble, alwaysColour, nullptr);
    MCAdjustGrayBalance step;
    ASSERT_EQ(runStep(c, step), 0);
    std::vector<double> trc(256);
    // The expectation uses the white and black that the calibrator holds after the run, so it has
    // to be worked out here and not before the step.
    MCCalcTargetTRC(c.target().gamma.red, c.calibratedXYZ().white.Y, c.calibratedXYZ().black.Y, trc);
    const unsigned lowest =
        MCSubdueGrayColorLowestTone(c.calibratedXYZ().white, c.calibratedXYZ().black, trc, c.tones, 2.0);
    std::vector<unsigned> expected;
    // A result of 0 adds no tone of its own.
    if (lowest != 0)
        expected.push_back(lowest);
    // The casts keep the difference signed: 10 - 30 as unsigned would wrap to a huge number and
    // pass. With a lowest tone of 30, 33 would be just far enough away to stay.
    for (unsigned t : c.tones)
        if (static_cast<int>(t) - static_cast<int>(lowest) >= 3)
            expected.push_back(t);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(tonesShown(256), expected) << "lowest " << lowest;
}

TEST_F(GrayStepTest, GraysMeetTheCalibratedWhiteAtTheTargetLuminance)
{
    for (MCPolicy policy : {2, 1}) {
        // Cleared so that the tones checked below belong to this policy; the LUTs left by the
        // policy before remain as the starting point.
        panel.grays.clear();
        c.target().policy = policy;
        MCAdjustGrayBalance step;
        ASSERT_EQ(runStep(c, step), 0);
        ASSERT_TRUE(dx.called("setFrontLUT"));
        // A fresh measurement of every tone shown meets the precision rule.
        const PrimaryColours& cal = c.calibratedXYZ();
        std::vector<double> trc(256);
        MCCalcTargetTRC(c.target().gamma.red, cal.white.Y, cal.black.Y, trc);
        for (unsigned tone : tonesShown(256)) {
            colour patch{};
            patch.red = patch.green = patch.blue = tone / 255.0;
            const colour m = panel.show(patch);
            // f is the target luminance relative to white. With white at 100, black at 0.1 and a
            // curve value of 0.2 it is (99.9 * 0.2 + 0.1) / 100 = 0.2008. Scaling X, Y and Z by
            // the same f keeps the chromaticity of the white.
            const double f = ((cal.white.Y - cal.black.Y) * trc[tone] + cal.black.Y) / cal.white.Y;
            const colour target = xyz(cal.white.X * f, cal.white.Y * f, cal.white.Z * f);
            EXPECT_LT(std::fabs(CIEDeltaE(target, m)), tone <= 64 ? 0.5 : 0.3) << policy << " tone " << tone;
        }
    }
}

TEST(GrayFillTest, BetweenAnchorsTheLUTFollowsTheCurve)
{
    std::vector<double> trc(256);
    MCCalcTargetTRC(MCTarget::Gamma(), 100.0, 0.0, trc);
    // 0.5 fills the entries that fillLUT has to replace; the three anchors are set below.
    std::vector<double> lut(256, 0.5);
    lut[0] = 0.0;
    lut[100] = 0.3;
    lut[255] = 1.0;
    MCAdjustGray::fillLUT({0, 100, 255}, trc, lut);
    EXPECT_DOUBLE_EQ(lut[100], 0.3); // anchors stay
    // The fill is linear in the curve value, not in the index. With black at 0 the first stretch
    // is the anchor value scaled by trc[50] / trc[100].
    EXPECT_NEAR(lut[50], 0.3 * trc[50] / trc[100], 1e-12);
    // The second stretch starts at 0.3 and spreads the remaining 0.7 over the growth of the curve
    // between 100 and 255.
    const double slope = (1.0 - 0.3) / (trc[255] - trc[100]);
    EXPECT_NEAR(lut[200], 0.3 + (trc[200] - trc[100]) * slope, 1e-12);
    // Values beyond 0..1 are clamped.
    std::vector<double> steep(256, 0.0);
    steep[100] = 1.0;
    steep[255] = 0.0;
    MCAdjustGray::fillLUT({0, 100, 255}, trc, steep);
    for (double v : steep) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    std::vector<double> untouched(256, 0.4);
    // A single anchor bounds no stretch, so no entry is written.
    MCAdjustGray::fillLUT({7}, trc, untouched);
    EXPECT_EQ(untouched, std::vector<double>(256, 0.4));
}

} // namespace
