// Tone curves of display profiles from target curves: kinds, table sizes, the L* scale, the black lift.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "profilekit/ProfileKit.h"
#include "twcommon/ProfileCreation.h"

namespace {

using Curve = tw::ProfileData::target_curve;

Curve formula(double gamma)
{
    Curve c;
    c.Type = "Formula";
    c.formula_x(gamma);
    return c;
}

// Linear ramp from 0 to 1. Dividing by n - 1 makes the last entry exactly 1, and it needs n of at
// least 2, as a single entry would be 0 / 0.
Curve lut(std::size_t n)
{
    Curve c;
    c.Type = "Lut";
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    c.lut_x(v);
    return c;
}

Curve lstar()
{
    Curve c;
    c.Type = "LStar";
    return c;
}

// Turns the thrown IccProfError into a return value, 0 meaning success, so tables of cases can
// compare it. Any other exception escapes and fails the test.
int code(const Curve& curve, tw::ProfileTRCType kind, bool tenBit, tw::IccProfTRC* out)
{
    try {
        // White 100 and black 0.5 with reflection 0: the black is given but not applied, which is
        // why the tables here start at 0.
        tw::profile::GetIccProfTRCFromTargetCurve(curve, 100.0, 0.5, 0, kind, tenBit, out);
        return 0;
    } catch (IccProfError e) {
        return e;
    }
}

// A formula or L* curve is sampled at the size the bit depth asks for, while a LUT keeps its own
// size. So 256 entries pass at 10 bits without being stretched, but 1024 entries at 8 bits give 5,
// as does a size such as 100.
TEST(ToneCurve, TableSizesFollowTheCurveAndTheLUT)
{
    struct Case {
        const char* name;
        Curve curve;
        bool tenBit;
        int result;
        bool longTable;
    };
    const Case cases[] = {
        {"formula, 8-bit", formula(2.2), false, 0, false},
        {"formula, 10-bit", formula(2.2), true, 0, true},
        {"L*, 8-bit", lstar(), false, 0, false},
        {"L*, 10-bit", lstar(), true, 0, true},
        {"256-entry LUT, 8-bit", lut(256), false, 0, false},
        {"256-entry LUT, 10-bit", lut(256), true, 0, false},
        {"1024-entry LUT, 10-bit", lut(1024), true, 0, true},
        {"1024-entry LUT, 8-bit", lut(1024), false, 5, false},
        {"100-entry LUT", lut(100), true, 5, false},
        {"unknown type", Curve(), false, 5, false},
    };
    for (const Case& c : cases) {
        tw::IccProfTRC out;
        ASSERT_EQ(code(c.curve, tw::ProfileTRCTable, c.tenBit, &out), c.result) << c.name;
        // After an error the output holds no table to check.
        if (c.result != 0)
            continue;
        EXPECT_EQ(out.curveKind, tw::IccProfTRCKindTable) << c.name;
        EXPECT_EQ(out.longTable, c.longTable) << c.name;
        // Index of the last entry in use, 1023 for a long table and 255 for a short one.
        const int last = c.longTable ? 1023 : 255;
        EXPECT_EQ(out.table[0], 0.0) << c.name;
        EXPECT_NEAR(out.table[last], 1.0, 1e-6) << c.name;
        if (c.curve.Type == "Formula") {
            // The integer division picks a real entry near the middle, 127 of 255 or 511 of 1023,
            // and both sides use the same index.
            EXPECT_NEAR(out.table[last / 2], std::pow((last / 2) / static_cast<double>(last), 2.2), 1e-12) << c.name;
        }
    }
}

// These two kinds describe the curve by numbers instead of samples, so LUT and L* curves are
// refused with 5. A kind of 3 is refused even with a formula.
TEST(ToneCurve, GammaAndParametricNeedAFormula)
{
    for (tw::ProfileTRCType kind : {tw::ProfileTRCGammaValue, tw::ProfileTRCParametric}) {
        tw::IccProfTRC out;
        EXPECT_EQ(code(lut(256), kind, false, &out), 5) << kind;
        EXPECT_EQ(code(lstar(), kind, false, &out), 5) << kind;
        ASSERT_EQ(code(formula(2.4), kind, false, &out), 0) << kind;
    }
    tw::IccProfTRC out;
    EXPECT_EQ(code(formula(2.2), static_cast<tw::ProfileTRCType>(3), false, &out), 5);
}

// The fourth argument selects the reflection, and only 1 lifts the curve. The lift is black over
// white, 0.5 / 100 = 0.005, and the rest is scaled by 0.995 so that white stays at 1.
TEST(ToneCurve, TheBlackLiftAppliesOnlyWithReflection)
{
    tw::IccProfTRC lifted, plain, para;
    tw::profile::GetIccProfTRCFromTargetCurve(formula(2.2), 100.0, 0.5, 1, tw::ProfileTRCTable, false, &lifted);
    tw::profile::GetIccProfTRCFromTargetCurve(formula(2.2), 100.0, 0.5, 2, tw::ProfileTRCTable, false, &plain);
    tw::profile::GetIccProfTRCFromTargetCurve(formula(2.2), 100.0, 0.5, 0, tw::ProfileTRCParametric, false, &para);
    EXPECT_DOUBLE_EQ(lifted.table[0], 0.005);
    EXPECT_DOUBLE_EQ(lifted.table[255], 1.0);
    EXPECT_DOUBLE_EQ(lifted.table[128], plain.table[128] * 0.995 + 0.005);
    EXPECT_EQ(plain.table[0], 0.0); // only 1 reflects the black
    EXPECT_EQ(para.paramA, 1.0);
    EXPECT_EQ(para.paramB, 0.0);
    EXPECT_EQ(para.paramC, 0.0);
    EXPECT_EQ(para.paramFunction, 2);
}

// The arguments are white, black, step and number of steps. Both ends are compared exactly, even
// with a black above 0, so rounding must not leak into them. Step 1 of 20 with no black is L* 5,
// inside the linear segment.
TEST(ToneCurve, LStarRunsExactlyFrom0To1AndIsLinearInLightness)
{
    for (int steps : {255, 1023}) {
        EXPECT_EQ(tw::GetLStarGrayLevel(120.0, 0.3, 0, steps), 0.0) << steps;
        EXPECT_EQ(tw::GetLStarGrayLevel(120.0, 0.3, steps, steps), 1.0) << steps;
    }
    // Half way in L* between a black of 0 and the white is L* 50: Y = ((50 + 16) / 116)^3.
    EXPECT_NEAR(tw::GetLStarGrayLevel(100.0, 0.0, 128, 256), std::pow(66.0 / 116.0, 3.0), 1e-9);
    // Below L* 8 the scale is the linear segment.
    EXPECT_NEAR(tw::GetLStarGrayLevel(100.0, 0.0, 1, 20), 5.0 / 903.3, 1e-12);
    // Starts below 0 so that the first level, which is 0, also passes the strict comparison.
    double previous = -1.0;
    for (int i = 0; i <= 255; ++i) {
        const double v = tw::GetLStarGrayLevel(100.0, 0.2, i, 255);
        EXPECT_GT(v, previous) << i;
        previous = v;
    }
}

} // namespace
