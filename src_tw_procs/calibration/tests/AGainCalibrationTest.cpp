/*
 * Tests one step of the white-balance search and the check that stops it when it goes round in
 * circles. A step turns the difference between target and measured white into corrections of the
 * three gains, clamps them at zero and scales them so that the largest is 1. The oscillation check
 * counts repeated matrices and near brightness values in two global histories, which must be
 * emptied before each independent run.
 */
#include "calibration/AGainCalibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calibration/tests/TestColours.h"
#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using namespace calc_test;

struct GainRound {
    double gains[3] = {1.0, 1.0, 1.0};
    // 42 is none of the directions -1, 0 and 1, so a test can tell whether the call wrote the
    // field.
    signed char direction = 42;

    // Changes the gains and direction in place, so a second run on the same object would continue
    // from the first.
    bool run(const colour& measured, double tolerance = 0.5)
    {
        return GainCalibration(white(), measured, red(), green(), blue(), white(), tolerance, &gains[0], &gains[1],
                               &gains[2], &direction);
    }
};

TEST(GainCalibration, WithinToleranceLeavesGains)
{
    GainRound g;
    g.gains[1] = 0.9;
    EXPECT_TRUE(g.run(white()));
    EXPECT_EQ(g.direction, 0);
    EXPECT_EQ(g.gains[1], 0.9);
}

// The direction is 1 when all three corrections are positive, -1 when all are negative and 0 when
// they differ. It has to be reported separately, because scaling the largest gain to 1 hides a
// change common to all channels.
TEST(GainCalibration, DirectionFollowsTheSignsOfTheCorrection)
{
    struct Case {
        const char* what;
        double scale[3]; // measured = scale_r * red + scale_g * green + scale_b * blue
        signed char direction;
    } const cases[] = {
        {"too dark everywhere", {0.8, 0.8, 0.8}, 1},
        {"too bright everywhere", {1.2, 1.2, 1.2}, -1},
        {"too red, too little blue", {1.1, 1.0, 0.9}, 0},
    };
    for (const Case& c : cases) {
        // XYZ adds linearly, so scaling the primaries gives a white with known channel errors: 0.8
        // for each is a white 20 % too dark.
        const colour m = xyz(c.scale[0] * red().X + c.scale[1] * green().X + c.scale[2] * blue().X,
                             c.scale[0] * red().Y + c.scale[1] * green().Y + c.scale[2] * blue().Y,
                             c.scale[0] * red().Z + c.scale[1] * green().Z + c.scale[2] * blue().Z);
        GainRound g;
        EXPECT_FALSE(g.run(m)) << c.what;
        EXPECT_EQ(g.direction, c.direction) << c.what;
        EXPECT_DOUBLE_EQ(*std::max_element(g.gains, g.gains + 3), 1.0) << c.what;
    }
}

TEST(GainCalibration, MovesGainsTowardsTheTarget)
{
    // Red too strong by 10 %: red goes down relative to green and blue.
    const colour m = xyz(1.1 * red().X + green().X + blue().X, 1.1 * red().Y + green().Y + blue().Y,
                         1.1 * red().Z + green().Z + blue().Z);
    GainRound g;
    EXPECT_FALSE(g.run(m));
    EXPECT_LT(g.gains[0], g.gains[1]);
    // Green and blue were measured correctly, so their corrections must agree up to rounding.
    EXPECT_NEAR(g.gains[1], g.gains[2], 1e-9);
}

// The order matters: a negative gain left in place would survive the scaling, as the largest gain
// is positive.
TEST(GainCalibration, NegativeGainIsClampedBeforeNormalising)
{
    // Red far too strong while its gain is already small: red clamps to 0.
    const colour m = xyz(3.0 * red().X + green().X + blue().X, 3.0 * red().Y + green().Y + blue().Y,
                         3.0 * red().Z + green().Z + blue().Z);
    GainRound g;
    g.gains[0] = 0.05;
    EXPECT_FALSE(g.run(m));
    EXPECT_EQ(g.gains[0], 0.0);
    EXPECT_DOUBLE_EQ(std::max(g.gains[1], g.gains[2]), 1.0);
}

// The exception must come before any output is written, so the old gain 0.8 and the direction 42
// are still there.
TEST(GainCalibration, NoFiniteGainsThrowsAndKeepsThem)
{
    colour dark = xyz(0.0, 0.0, 0.0); // zero measured Y: no scale
    dark.Y = 0.0;
    GainRound g;
    g.gains[2] = 0.8;
    try {
        g.run(dark);
        ADD_FAILURE() << "no exception";
    } catch (const twerror_exception& e) {
        EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
    }
    EXPECT_EQ(g.gains[2], 0.8);
    EXPECT_EQ(g.direction, 42);
}

// The histories are global and outlive a test, so they are emptied before and after each one.
// Otherwise counts from one test would make the check fire early in the next.
class OscillationCheck : public ::testing::Test {
protected:
    void SetUp() override { InitializeOscillationHistoryData(); }
    void TearDown() override { InitializeOscillationHistoryData(); }

    static colour off(double dY) { return xyz(white().X, white().Y + dY, white().Z); }
};

// Identical matrices share one history entry, whose count reaches 20 on the last call. The first
// 19 calls must return false.
TEST_F(OscillationCheck, SameMatrixFiresTheTwentiethTime)
{
    short matrix[9] = {1000, 0, 0, 0, 1000, 0, 0, 0, 1000};
    for (int i = 1; i <= 19; ++i) {
        // Brightness steps far apart so only the matrix test can fire.
        EXPECT_FALSE(GainCalibrationOscillationCheck(white(), off(1.0), 10 * i, &matrix)) << i;
    }
    EXPECT_TRUE(GainCalibrationOscillationCheck(white(), off(1.0), 1000, &matrix));
    ASSERT_EQ(g_history.size(), 1u);
    EXPECT_EQ(g_history[0].count, 20);
}

// Each matrix differs, so the matrix count stays at 1 and only the brightness count can reach its
// limit of 10.
TEST_F(OscillationCheck, NearBrightnessFiresTheTenthTimeWithTheBestMatrix)
{
    short best[9] = {};
    for (int i = 1; i <= 9; ++i) {
        short matrix[9] = {static_cast<short>(i), 0, 0, 0, 0, 0, 0, 0, 0};
        // Matrix 4 is measured closest to the target.
        const double dY = i == 4 ? 0.1 : 2.0 + i;
        if (i == 4)
            std::copy(matrix, matrix + 9, best);
        // 50, 51, 50, 51, ... all within one step of the first.
        EXPECT_FALSE(GainCalibrationOscillationCheck(white(), off(dY), 50 + (i % 2), &matrix)) << i;
    }
    short matrix[9] = {99, 0, 0, 0, 0, 0, 0, 0, 0};
    // Firing also replaces the caller's matrix: 99 goes in, and matrix 4, with an error of 0.1
    // against 3 or more for the others, comes out.
    EXPECT_TRUE(GainCalibrationOscillationCheck(white(), off(5.0), 50, &matrix));
    EXPECT_TRUE(std::equal(matrix, matrix + 9, best));
    EXPECT_EQ(g_brightnesshistory.size(), 1u);
}

// 12 is two steps from 10 and starts a second entry. 11 is one step from both, so it raises both
// counts to 2 and adds no entry. Three equal matrices stay far below the limit of 20.
TEST_F(OscillationCheck, DistantBrightnessStartsNewEntries)
{
    short matrix[9] = {};
    EXPECT_FALSE(GainCalibrationOscillationCheck(white(), off(1.0), 10, &matrix));
    EXPECT_FALSE(GainCalibrationOscillationCheck(white(), off(1.0), 12, &matrix));
    EXPECT_FALSE(GainCalibrationOscillationCheck(white(), off(1.0), 11, &matrix));
    ASSERT_EQ(g_brightnesshistory.size(), 2u);
    EXPECT_EQ(g_brightnesshistory[0].count, 2);
    EXPECT_EQ(g_brightnesshistory[1].count, 2);
    InitializeOscillationHistoryData();
    EXPECT_TRUE(g_history.empty());
    EXPECT_TRUE(g_brightnesshistory.empty());
}

} // namespace
