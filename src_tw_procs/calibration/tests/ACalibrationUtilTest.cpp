/*
 * Tests the numeric helpers of the calibration: clamping, the XYZ-to-RGB matrix, the L* tone curve
 * and the lifting of a curve onto a black offset. Results are compared with published or
 * independently computed values, and bad input must throw a particular code. The curve helpers
 * come in fixed-array and vector forms; the vector forms append to what the caller already holds.
 */
#include "calibration/ACalibrationUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TWResultCodes.h"
#include "calibration/tests/TestColours.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using namespace calc_test;

// The arguments are value, upper, lower, in that order. The integer form gets the same cases times
// ten, so 1.5 becomes 15 and is clamped to 10.
TEST(RoundToRange, ClampsInBothForms)
{
    struct Case {
        double value, upper, lower, expected;
    } const cases[] = {
        {0.5, 1, 0, 0.5}, {1.5, 1, 0, 1}, {-0.5, 1, 0, 0}, {1, 1, 0, 1}, {0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundToRange(c.value, c.upper, c.lower), c.expected) << c.value;
        EXPECT_EQ(RoundToRange(static_cast<int>(c.value * 10), static_cast<int>(c.upper * 10),
                               static_cast<int>(c.lower * 10)),
                  static_cast<int>(c.expected * 10))
            << c.value;
    }
}

TEST(CalcXYZtoRGBMatrix, InvertsTheScaledPrimaries)
{
    // Primaries of sRGB with a white of Y = 1: the result is the published
    // XYZ-to-linear-sRGB matrix.
    const colour r = xyz(0.4124, 0.2126, 0.0193);
    const colour g = xyz(0.3576, 0.7152, 0.1192);
    const colour b = xyz(0.1805, 0.0722, 0.9505);
    const colour w = xyz(0.9505, 1.0, 1.0890);
    double m[9];
    ASSERT_TRUE(CalcXYZtoRGBMatrix(r, g, b, w).copyToArray(m, 9));
    const double published[9] = {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570};
    // The primaries are rounded to four decimals, so their inverse meets the published figures
    // only to about the third.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], published[i], 2e-3) << i;

    // The white's Y scales the result: primaries summing to 100 and a white of 100.
    double m100[9];
    ASSERT_TRUE(CalcXYZtoRGBMatrix(red(), green(), blue(), white()).copyToArray(m100, 9));
    // Inputs a hundred times larger give an inverse a hundred times smaller, so multiplying by 100
    // must bring back the first matrix.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m100[i] * 100.0, m[i], 2e-3) << i;
}

TEST(CalcXYZtoRGBMatrix, DegeneratePrimariesThrow)
{
    // With Y zero in all three primaries a whole row of the matrix is zero, so it has no inverse.
    colour noY = red();
    noY.Y = 0;
    colour g = green();
    g.Y = 0;
    colour b = blue();
    b.Y = 0;
    // Green a copy of red: the primaries span no volume.
    const colour cases[][3] = {{noY, g, b}, {red(), red(), blue()}};
    for (const auto& c : cases) {
        try {
            CalcXYZtoRGBMatrix(c[0], c[1], c[2], white());
            ADD_FAILURE() << "no exception";
        } catch (const twerror_exception& e) {
            EXPECT_CODE(TWCode::kColourCalculation, e.code);
        }
    }
}

// The CIE L* relation inverted, for reference.
double lStarToY(double l) { return l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / 903.3; }

// The curve runs evenly in L* from the black's value to 100 and is then rescaled so that black is
// 0 and white is 1. The ends are compared exactly, because rounding there would lift black or dim
// white.
TEST(CalcLStarTRC, EndsAreExactAndMiddleFollowsLStar)
{
    const double white = 120.0;
    const double black = 0.3;
    double curve[256];
    CalcLStarTRC(white, black, &curve);
    EXPECT_EQ(curve[0], 0.0);
    EXPECT_EQ(curve[255], 1.0);

    // black / white is below the CIE threshold: L* is linear there.
    const double lk = 903.3 * (black / white);
    for (int i : {1, 64, 128, 200, 254}) {
        // Entry 128 lies at L* (12800 + 127 * 2.258) / 255, about 51.32.
        const double l = (i * 100.0 + (255 - i) * lk) / 255.0;
        EXPECT_NEAR(curve[i], (white * lStarToY(l) - black) / (white - black), 1e-6) << i;
        EXPECT_GT(curve[i], curve[i - 1]) << i;
    }

    static double big[1024];
    CalcLStarTRC(white, black, &big);
    EXPECT_EQ(big[0], 0.0);
    EXPECT_EQ(big[1023], 1.0);
    // Black 0: mid-grey L* 50 is Y 18.42 %.
    CalcLStarTRC(100.0, 0.0, &curve);
    EXPECT_NEAR(curve[128], lStarToY(128 * 100.0 / 255.0), 1e-9);
}

// The 7.0 already in the vector must survive, so the curve takes positions 1 to 256.
TEST(CalcLStarTRC, VectorFormAppends256)
{
    std::vector<double> out{7.0};
    CalcLStarTRC(100.0, 0.5, out);
    ASSERT_EQ(out.size(), 257u);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[256], 1.0);
}

// Equal levels leave a range of zero to divide by, and NaN or infinity leave no usable one. Both
// forms must throw before they write, so the vector stays empty and the array keeps its zeros.
TEST(CalcLStarTRC, EmptyRangeThrowsAndWritesNothing)
{
    std::vector<double> out;
    double curve[256] = {};
    for (const auto& wb :
         std::initializer_list<std::pair<double, double>>{{50, 50}, {0, 0}, {NAN, 0}, {100, INFINITY}}) {
        try {
            CalcLStarTRC(wb.first, wb.second, out);
            ADD_FAILURE() << wb.first << " " << wb.second;
        } catch (const twerror_exception& e) {
            EXPECT_CODE(vora::kErrorInvalidArgument, e.code);
        }
        EXPECT_THROW(CalcLStarTRC(wb.first, wb.second, &curve), twerror_exception);
    }
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(curve[128], 0.0);
}

// Each entry becomes offset + (1 - offset) * value: 0.02 + 0.98 * 0.5 = 0.51. Thus 0 lands on the
// offset and 1 stays 1. An empty curve appends nothing.
TEST(CalcLUTWithOffsetAndTRC, LiftsTheCurveOntoTheOffset)
{
    std::vector<double> out{9.0};
    CalcLUTWithOffsetAndTRC(0.02, {0.0, 0.5, 1.0}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 9.0);
    EXPECT_DOUBLE_EQ(out[1], 0.02);
    EXPECT_DOUBLE_EQ(out[2], 0.51);
    EXPECT_DOUBLE_EQ(out[3], 1.0);
    CalcLUTWithOffsetAndTRC(0.02, {}, out);
    EXPECT_EQ(out.size(), 4u);
}

// The first entry of the old table is the offset, here 0.01, and the rest of the range is scaled
// by 1 - 0.01 = 0.99.
TEST(RecalcLStarLUT, LiftsTheLStarCurveOntoTheFirstEntry)
{
    double lut[256] = {};
    lut[0] = 0.01;
    lut[100] = 0.9; // only the first entry matters
    double curve[256];
    double out[256];
    CalcLStarTRC(100.0, 0.2, &curve);
    RecalcLStarLUT(100.0, 0.2, &lut, &out);
    for (int i : {0, 1, 100, 255})
        EXPECT_DOUBLE_EQ(out[i], curve[i] * 0.99 + 0.01) << i;

    static double lut1024[1024];
    static double out1024[1024];
    lut1024[0] = 0.5;
    RecalcLStarLUT(100.0, 0.2, &lut1024, &out1024);
    EXPECT_DOUBLE_EQ(out1024[0], 0.5);
    EXPECT_DOUBLE_EQ(out1024[1023], 1.0);
}

} // namespace
