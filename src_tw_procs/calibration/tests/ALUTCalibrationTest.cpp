/*
 * Exercises the correction steps that turn a colour reading into new lookup-table values: black
 * level, target black, table interpolation, grey balance and black balance. The black level and
 * balance steps compare a target with a reading, return true when no further move is needed or
 * possible, and otherwise rewrite the values passed by pointer, so they are meant to be called in
 * rounds with a new measurement each time. Expected results are worked out by hand or solved a
 * second way inside the test. Failure tests read the error through codeOf and several then check
 * that the caller's values were left alone.
 */
#include "calibration/ALUTCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "TWResultCodes.h"
#include "calibration/tests/TestColours.h"
#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using namespace calc_test;

// Runs f and returns the code of the twerror_exception it throws, or 0 when it returns normally,
// so an expected failure that does not happen shows up as a code mismatch. Another exception type
// passes through and fails the test by itself.
uint32_t codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const twerror_exception& e) {
        return e.code;
    }
    return 0;
}

TEST(BlackLevelGrid, LevelsAndValues)
{
    // A value maps to value * steps / 0.045, limited to the range 0 to steps: 0.0449 with 255
    // steps gives 254.4 and so level 254, while 0.1 gives 566.7 and ends at 255. The 1e300 row
    // needs the limit applied before the conversion to unsigned, because converting an
    // out-of-range double is undefined in C++.
    struct Case {
        double value;
        unsigned steps;
        unsigned level;
    } const toLevel[] = {
        {0.045, 255, 255},
        {0.0449, 255, 254},
        {0.0, 255, 0},
        {0.1, 255, 255},
        {-0.01, 255, 0},
        {0.045, 1023, 1023},
        {0.045 / 1024 * 3.4, 1024, 3},
        {1e300, 256, 256},
    };
    for (const Case& c : toLevel)
        EXPECT_EQ(LutValueToBlackLevel(c.value, c.steps), c.level) << c.value << " / " << c.steps;

    // The reverse direction clamps too, so level 300 of 255 gives the same value as the top level.
    EXPECT_DOUBLE_EQ(BlackLevelToLutValue(300, 255), 0.045);
    EXPECT_DOUBLE_EQ(BlackLevelToLutValue(255, 255), 0.045);
    EXPECT_DOUBLE_EQ(BlackLevelToLutValue(10, 255), 10 * 0.045 / 255);
    EXPECT_EQ(BlackLevelToLutValue(0, 1024), 0.0);
}

TEST(BlackLevelGrid, StepCountComesFromTheTableSize)
{
    // A table of 256 entries has levels 0 to 255, hence 255 steps. Size 0 must be refused, since
    // subtracting one from an unsigned zero would wrap.
    EXPECT_EQ(BlackLevelStepsForTableSize(256), 255u);
    EXPECT_EQ(BlackLevelStepsForTableSize(1024), 1023u);
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([] { BlackLevelStepsForTableSize(0); }));
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([] { BlackLevelStepsForTableSize(300); }));
}

TEST(BlackLevelGrid, WrappedOrZeroStepCountIsRejected)
{
    // An empty curve's size minus one wraps to 4294967295.
    for (unsigned steps : {0u, 4294967295u, 1025u}) {
        // Preset so that the check at the end of the loop can tell that a refused call wrote
        // nothing. The count 1025 in the list is one above 1024, which the tests above accept.
        double value = 0.01;
        EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { LutValueToBlackLevel(0.01, steps); })) << steps;
        EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { BlackLevelToLutValue(3, steps); })) << steps;
        EXPECT_CODE(vora::kErrorInvalidArgument,
                    codeOf([&] { BlackLevelCalibration(1.0, 0.5, 100, 0.01, steps, &value); }))
            << steps;
        EXPECT_EQ(value, 0.01);
    }
}

TEST(BlackLevelCalibration, Rounds)
{
    const double step = 0.045 / 255;
    // A round returns true when the difference is below the tolerance, or when the value already
    // sits at the end of the range it would have to cross. Otherwise the value moves by 0.7 * diff
    // / slope, is rounded to the nearest level and clamped. In the downward clamp row, 0.7 * 0.4 /
    // (100 * step) is 15.9 levels, more than the 2 available, so it lands on 0.
    struct Case {
        const char* what;
        double target, measured, tolerance, value;
        bool done;
        double expected;
    } const cases[] = {
        {"within tolerance", 0.5, 0.49, 0.02, 10 * step, true, 10 * step},
        // diff 0.25 equals the tolerance: 10 + 0.7 * 0.25 / (100 * step) = 19.9 levels.
        {"exactly the tolerance moves", 0.5, 0.25, 0.25, 10 * step, false, 20 * step},
        {"no step above the top level", 0.9, 0.5, 0.01, 0.045, true, 0.045},
        {"no step below level 0", 0.1, 0.5, 0.01, 0.0, true, 0.0},
        // diff 0.1, slope 100: 0.07 / (100 * step) = 3.97 levels up from 10.
        {"up by the damped correction", 0.6, 0.5, 0.01, 10 * step, false, 14 * step},
        {"down clamps at level 0", 0.1, 0.5, 0.01, 2 * step, false, 0.0},
        {"up clamps at the top", 50.0, 0.5, 0.01, 2 * step, false, 0.045},
    };
    for (const Case& c : cases) {
        // The call rewrites its last argument, so each row works on a copy of its start value.
        double value = c.value;
        EXPECT_EQ(BlackLevelCalibration(c.target, c.measured, 100.0, c.tolerance, 255, &value), c.done) << c.what;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.what;
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 0.045);
    }
}

TEST(BlackLevelCalibration, BadSlopeOrReadingThrows)
{
    // The element type is spelled out because 0.0 is a double while NAN and INFINITY are floats,
    // and a plain braced list of mixed types would not compile here. The slope is a divisor in the
    // correction, so zero, negative and non-finite slopes are refused.
    for (double slope : std::initializer_list<double>{0.0, -1.0, NAN, INFINITY}) {
        double value = 0.01;
        EXPECT_CODE(vora::kErrorInvalidArgument,
                    codeOf([&] { BlackLevelCalibration(0.6, 0.5, slope, 0.01, 255, &value); }))
            << slope;
        EXPECT_EQ(value, 0.01);
    }
    double value = 0.01;
    // Ordered comparisons with NaN are false, so a tolerance test alone could not sort out such a
    // reading; it has to be refused explicitly.
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { BlackLevelCalibration(0.6, NAN, 100, 0.01, 255, &value); }));
}

// Chromaticity of black + k1 * P + k2 * Q for the solved amounts, from the returned Y.
TEST(CalcTargetBlackY, ReachesTheChromaticityWithTwoPrimaries)
{
    const double x = 0.3127;
    const double y = 0.3290;
    for (int fixed : {0, 1, 2}) {
        // Preset to true, so the function must also write false when both amounts are usable.
        bool negative = true;
        const double Y =
            CalcTargetBlackYWithNoChangeOfOneColor(x, y, red(), green(), blue(), black(), fixed, &negative);
        // Check against a direct solve: the black plus the two primaries has chromaticity (x, y).
        const colour& p = fixed == 0 ? green() : red();
        // p and q are the two primaries that may change: green and blue for fixed 0, red and blue
        // for 1, red and green for 2.
        const colour& q = fixed == 2 ? green() : blue();
        const double sp = p.X + p.Y + p.Z;
        const double sq = q.X + q.Y + q.Z;
        const double sk = black().X + black().Y + black().Z;
        // Requiring X = x * (X + Y + Z) and Y = y * (X + Y + Z) of the mixture gives two linear
        // equations in k1 and k2, where sp, sq and sk are the X + Y + Z sums of p, q and the
        // black. Cramer's rule solves them as long as det is not zero.
        const double a11 = sp * x - p.X, a12 = sq * x - q.X, a21 = sp * y - p.Y, a22 = sq * y - q.Y;
        const double v1 = black().X - x * sk, v2 = black().Y - y * sk;
        const double det = a11 * a22 - a12 * a21;
        const double k1 = (v1 * a22 - a12 * v2) / det;
        const double k2 = (a11 * v2 - a21 * v1) / det;
        EXPECT_NEAR(Y, black().Y + k1 * p.Y + k2 * q.Y, 1e-9) << fixed;
        // One negative amount is enough to raise the flag, since a primary cannot take light away
        // from the black.
        EXPECT_EQ(negative, k1 < 0 || k2 < 0) << fixed;
        const double X = black().X + k1 * p.X + k2 * q.X;
        const double Z = black().Z + k1 * p.Z + k2 * q.Z;
        // Y is the returned value here, so an error in it would shift both coordinates.
        EXPECT_NEAR(X / (X + Y + Z), x, 1e-9) << fixed;
        EXPECT_NEAR(Y / (X + Y + Z), y, 1e-9) << fixed;
    }
}

TEST(CalcTargetBlackY, SingularSystemThrows)
{
    // Red fixed: green has the target chromaticity itself, so adding it moves
    // nothing and the system has a zero column.
    const colour g = xyz(1.0, 1.0, 2.0); // x = y = 0.25 exactly
    // These numbers are exact in binary: 4 * 0.25 - 1 is 0 for both of green's entries in the
    // equations of the test above, so the determinant is exactly 0 and not just a small rounding
    // residue.
    bool negative = false;
    EXPECT_CODE(TWCode::kColourCalculation, codeOf([&] {
                    CalcTargetBlackYWithNoChangeOfOneColor(0.25, 0.25, red(), g, blue(), black(), 0, &negative);
                }));
}

TEST(RecalcTargetBlackXYZ, ChoosesTheLowestFeasibleCandidateAndTheFloor)
{
    const double x = 0.3127, y = 0.3290;
    double candidateY[3];
    bool negative[3];
    for (int c = 0; c < 3; ++c)
        candidateY[c] = CalcTargetBlackYWithNoChangeOfOneColor(x, y, red(), green(), blue(), black(), c, &negative[c]);

    // Reference: the lowest Y among the candidates with no negative amount.
    double expected = INFINITY;
    for (int c = 0; c < 3; ++c)
        if (!negative[c])
            expected = std::min(expected, candidateY[c]);
    // Without a feasible candidate, expected would still be infinite and the calls below would
    // follow the other selection rule, so the test stops here.
    ASSERT_TRUE(std::isfinite(expected));

    // A floor of -1 lies below the feasible candidates, so the lowest of them decides alone.
    colour t = RecalcTargetBlackXYZ(x, y, -1.0, red(), green(), blue(), black());
    EXPECT_DOUBLE_EQ(t.Y, expected);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, y);
    // X and Z follow from the chromaticity and the chosen luminance: for Y = 0.329 they would be
    // 0.3127 and 0.3583.
    EXPECT_NEAR(t.X, x * t.Y / y, 1e-12);
    EXPECT_NEAR(t.Z, (1 - x - y) * t.Y / y, 1e-12);
    EXPECT_EQ(t.L, 0.0);

    // A floor above the chosen Y replaces it; one below does not.
    EXPECT_DOUBLE_EQ(RecalcTargetBlackXYZ(x, y, expected + 1.0, red(), green(), blue(), black()).Y, expected + 1.0);
    EXPECT_DOUBLE_EQ(RecalcTargetBlackXYZ(x, y, expected / 2, red(), green(), blue(), black()).Y, expected);
}

TEST(RecalcTargetBlackXYZ, AllNegativeTakesTheHighest)
{
    // A target outside the primaries' triangle needs a negative amount whichever
    // channel stays fixed.
    const colour bluish = black();
    const double x = 0.2, y = 0.75;
    // With no feasible candidate the choice turns round: the highest Y is taken instead of the
    // lowest. The assertion in the loop makes sure that this case is really the one tested.
    double highest = -INFINITY;
    for (int c = 0; c < 3; ++c) {
        bool negative = false;
        highest = std::max(highest,
                           CalcTargetBlackYWithNoChangeOfOneColor(x, y, red(), green(), blue(), bluish, c, &negative));
        ASSERT_TRUE(negative) << c;
    }
    EXPECT_DOUBLE_EQ(RecalcTargetBlackXYZ(x, y, -1.0, red(), green(), blue(), bluish).Y, highest);
}

TEST(FillLUT, InterpolatesLinearlyInTheToneTargets)
{
    // Inner entries start at 0.5 so that one left unwritten is noticed. With end values 0 and 1
    // the result equals the tone target itself: entry 100 becomes (100 / 255)^2.2, about 0.128,
    // where interpolating over the index would give 0.392.
    std::vector<double> x(256), table(256, 0.5);
    for (int i = 0; i < 256; ++i)
        x[i] = std::pow(i / 255.0, 2.2);
    table[0] = 0.0;
    table[255] = 1.0;
    FillLUT({0, 255}, x, table);
    for (int i : {1, 100, 254})
        EXPECT_DOUBLE_EQ(table[i], x[i]) << i;

    struct Case {
        const char* what;
        std::vector<unsigned> anchors;
    } const unchanged[] = {{"adjacent", {5, 6}}, {"single", {100}}, {"none", {}}, {"decreasing", {200, 100}}};
    for (const Case& c : unchanged) {
        // None of these anchor lists has a rising pair with entries between them, so nothing may
        // be written. The 0.9 at entry 200 would spread into entries 101 to 199 if the decreasing
        // pair were interpolated.
        std::vector<double> t(256, 0.5);
        t[5] = 0.1;
        t[200] = 0.9;
        FillLUT(c.anchors, x, t);
        EXPECT_EQ(t, [] {
            std::vector<double> e(256, 0.5);
            e[5] = 0.1;
            e[200] = 0.9;
            return e;
        }()) << c.what;
    }
}

TEST(FillLUT, ArrayFormAndClamping)
{
    double x[256], table[256];
    for (int i = 0; i < 256; ++i) {
        x[i] = i / 255.0;
        // The -7 marks entries that must stay as they are: filling and clamping leave entries
        // outside the first and last anchor alone, even when they hold a value beyond [0, 1].
        table[i] = -7.0;
    }
    table[10] = 0.2;
    table[20] = 0.4;
    table[30] = 1.0;
    FillLUT({10, 20, 30}, &x, &table);
    // Both entries lie halfway between their anchors: (0.2 + 0.4) / 2 and (0.4 + 1.0) / 2.
    EXPECT_DOUBLE_EQ(table[15], 0.3);
    EXPECT_DOUBLE_EQ(table[25], 0.7);
    EXPECT_EQ(table[9], -7.0);
    EXPECT_EQ(table[31], -7.0);

    // A tone target beyond the anchors' overshoots and is clamped to [0, 1].
    std::vector<double> xv{0.0, 0.9, 0.5}, tv{0.0, 0.0, 1.0};
    // Without the clamp, entry 1 would become 0.9 / 0.5 = 1.8.
    FillLUT({0, 2}, xv, tv);
    EXPECT_EQ(tv[1], 1.0);
}

TEST(FillLUT, AnchorOutsideOrFlatTargetsThrowWithTableUnchanged)
{
    std::vector<double> x(10, 0.0), table(10, 0.25);
    for (int i = 0; i < 10; ++i)
        x[i] = i / 9.0;
    // Anchor 12 lies beyond the 10 entries, and the call is refused although 0 and 3 are valid.
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { FillLUT({0, 3, 12}, x, table); }));
    EXPECT_EQ(table, std::vector<double>(10, 0.25));

    // Equal tone targets at both anchors would make the interpolation divide by 0.5 - 0.5. Entry 0
    // is set apart from entry 9 so that an interpolated entry 5 would differ from 0.25.
    std::vector<double> flat(10, 0.5);
    table[0] = 0.1;
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { FillLUT({0, 9}, flat, table); }));
    EXPECT_EQ(table[5], 0.25);
}

// Holds the same starting tables twice, as arrays and as vectors, because the calibration has a
// form for each. The drive tables are straight lines and the tone targets follow a 2.2 power
// curve. Calls through runVector change just the vectors, so the arrays remain fresh for a later
// call of the array form.
class GrayBalance : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 256; ++i) {
            tone[i] = std::pow(i / 255.0, 2.2);
            r[i] = g[i] = b[i] = i / 255.0;
        }
        rv.assign(r, r + 256);
        gv.assign(g, g + 256);
        bv.assign(b, b + 256);
    }

    // The grey target at tone i, its XYZ scaled by factor.
    colour targetAt(unsigned i, double factor = 1.0) const
    {
        // The luminance runs from the black's Y at tone target 0 to the white's Y at 1, and t is
        // its share of the white. Scaling the white by t keeps the white's chromaticity, so a
        // factor other than 1 is a pure brightness error.
        const double t = factor * ((white().Y - black().Y) * tone[i] + black().Y) / white().Y;
        return xyz(t * white().X, t * white().Y, t * white().Z);
    }

    // Returns true when the measured colour is within the tolerance for tone i. On false, the
    // drives in rv, gv and bv have been corrected in place.
    bool runVector(unsigned i, const colour& measured, double low, double high)
    {
        return GrayBalanceCalibration(i, measured, anchors, red(), green(), blue(), white(), black(),
                                      std::vector<double>(tone, tone + 256), low, high, identity(), &rv, &gv, &bv);
    }

    static matrixtmp<double> identity()
    {
        const double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return matrixtmp<double>(v, 3, 3);
    }

    double tone[256], r[256], g[256], b[256];
    std::vector<double> rv, gv, bv;
    // Both 64 and 65 are anchors because the low and high tone bands meet there. SetUp does not
    // fill this list, and a test may replace it before its first call.
    std::vector<unsigned> anchors{0, 32, 64, 65, 128, 255};
};

TEST_F(GrayBalance, LowAndHighToneTolerances)
{
    // Tone 64 is the last low tone of a 256-entry table, 65 the first high one.
    for (unsigned i : {64u, 65u}) {
        // Two percent too bright gives a colour difference above 0 and far below 100, so the
        // tolerance pair alone settles each result.
        const colour m = targetAt(i, 1.02);
        const bool low = i <= 64;
        // Only the tolerance of the tone's own band decides.
        EXPECT_TRUE(runVector(i, m, low ? 100.0 : 0.0, low ? 0.0 : 100.0)) << i;
        EXPECT_FALSE(runVector(i, m, low ? 0.0 : 100.0, low ? 100.0 : 0.0)) << i;
        double arrayTone[256];
        std::copy(tone, tone + 256, arrayTone);
        EXPECT_TRUE(GrayBalanceCalibration(i, m, anchors, red(), green(), blue(), white(), black(), &arrayTone,
                                           low ? 100.0 : 0.0, low ? 0.0 : 100.0, identity(), &r, &g, &b))
            << i;
    }
}

TEST_F(GrayBalance, ToleranceIsStrict)
{
    const colour m = targetAt(128);
    // Measured equals target: delta E 0 is not below a tolerance of 0.
    EXPECT_FALSE(runVector(128, m, 0.0, 0.0));
}

TEST_F(GrayBalance, TooBrightLowersTheToneAndReinterpolates)
{
    const std::vector<double> before = rv;
    // The reading has the right chromaticity but five percent too much light, so all three drives
    // at tone 128 must fall.
    EXPECT_FALSE(runVector(128, targetAt(128, 1.05), 0.5, 0.5));
    EXPECT_LT(rv[128], before[128]);
    EXPECT_LT(gv[128], before[128]);
    EXPECT_LT(bv[128], before[128]);
    // Between anchors 65 and 128 and 128 and 255 the table follows the new value.
    EXPECT_NE(rv[100], before[100]);
    EXPECT_NE(rv[200], before[200]);
    // Entry 64 is an anchor other than the corrected one, so it keeps its value.
    EXPECT_EQ(rv[64], before[64]);
    for (double v : rv) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST_F(GrayBalance, FirstAnchorSkipsReinterpolationInTheVectorFormOnly)
{
    // Tone 10 is the first anchor here, so there is no anchor before it.
    anchors = {10, 128, 255};
    std::vector<double> before = rv;
    EXPECT_FALSE(runVector(10, targetAt(10, 1.2), 0.1, 0.1));
    EXPECT_NE(rv[10], before[10]);
    // Entry 50 lies between anchors 10 and 128, yet the vector form leaves it alone when the first
    // anchor moves.
    EXPECT_EQ(rv[50], before[50]);

    EXPECT_FALSE(GrayBalanceCalibration(10, targetAt(10, 1.2), anchors, red(), green(), blue(), white(), black(), &tone,
                                        0.1, 0.1, identity(), &r, &g, &b));
    // The arrays started with the same numbers as the vectors, so before also serves as the
    // reference for the array form.
    EXPECT_NE(r[50], before[50]);
}

TEST_F(GrayBalance, FailureChangesNoTable)
{
    // With Y at 0 in all three primaries, their XYZ matrix has a row of zeros and cannot be
    // inverted, so no correction can be computed.
    colour flatRed = red();
    flatRed.Y = 0;
    colour flatGreen = green();
    flatGreen.Y = 0;
    colour flatBlue = blue();
    flatBlue.Y = 0;
    const std::vector<double> before = rv;
    EXPECT_CODE(TWCode::kColourCalculation, codeOf([&] {
                    GrayBalanceCalibration(128, targetAt(128, 1.05), anchors, flatRed, flatGreen, flatBlue, white(),
                                           black(), std::vector<double>(tone, tone + 256), 0.1, 0.1, identity(), &rv,
                                           &gv, &bv);
                }));
    // The correction has to be worked out before a table entry is written, otherwise this
    // comparison would fail.
    EXPECT_EQ(rv, before);

    // A tone beyond the tables is refused.
    EXPECT_CODE(vora::kErrorInvalidArgument, codeOf([&] { runVector(300, targetAt(128, 1.05), 0.1, 0.1); }));
    EXPECT_EQ(rv, before);
}

TEST(BlackBalanceCalibration, MovesOffsetsAndQuantises)
{
    const colour target = xyz(0.19, 0.2, 0.22);
    const colour measured = xyz(0.15, 0.16, 0.3); // too blue, too dark
    double r = 0.0, g = 0.0, b = 0.0;
    // Measured equals target, so the round is finished at once and the offsets stay at 0.
    EXPECT_TRUE(BlackBalanceCalibration(target, target, red(), green(), blue(), white(), 0.5, false, 255, &r, &g, &b));
    EXPECT_EQ(r + g + b, 0.0);

    EXPECT_FALSE(
        BlackBalanceCalibration(target, measured, red(), green(), blue(), white(), 0.01, false, 255, &r, &g, &b));
    EXPECT_GT(r, 0.0);
    EXPECT_GT(g, 0.0);
    EXPECT_EQ(b, 0.0); // negative correction clamped at 0

    double qr = 0.0, qg = 0.0, qb = 0.0;
    EXPECT_FALSE(
        BlackBalanceCalibration(target, measured, red(), green(), blue(), white(), 0.01, true, 255, &qr, &qg, &qb));
    const double step = 0.045 / 255;
    for (double v : {qr, qg, qb}) {
        // Quantised offsets must be whole multiples of the step, apart from rounding error in the
        // division.
        EXPECT_NEAR(v / step, std::round(v / step), 1e-9);
        EXPECT_LE(v, 0.045);
    }
    // Rounding to the nearest level moves an offset by half a step at most, about 0.000088. Both
    // runs start from 0 with the same reading, which makes r the unrounded reference for qr.
    EXPECT_NEAR(qr, r, step / 2 + 1e-12);

    // Quantised offsets never leave the grid's top even for a huge correction.
    double hr = 0.0, hg = 0.0, hb = 0.0;
    EXPECT_FALSE(BlackBalanceCalibration(xyz(50, 50, 50), measured, red(), green(), blue(), white(), 0.01, true, 1024,
                                         &hr, &hg, &hb));
    EXPECT_EQ(hr, 0.045);
}

} // namespace
