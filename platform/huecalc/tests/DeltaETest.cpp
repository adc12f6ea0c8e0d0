/*
 * Checks three colour difference functions against published or worked values, then their refusal
 * of bad input. Input colours mainly come from fromLab, which fills X, Y and Z from L*a*b* against
 * a white; the same white then goes into the difference call, so the L*a*b* values survive the
 * round trip. The target comes first and the measured colour second, which matters where a result
 * is signed or weighted by the target. In the value tests, outputs are preset to numbers a correct
 * result would not have, so a call that writes nothing is caught.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestColours.h"
#include "huecalc/huecalc.h"

namespace {

// One row holds L*, a*, b* of two colours, then their difference to four decimals. Rows are filled
// by position, so the field order must stay the column order of the table.
struct LabPair {
    double L1, a1, b1, L2, a2, b2, expected;
};

// CIEDE2000 test data of Sharma, Wu and Dalal (2005), Table 1.
const LabPair kSharma[] = {
    {50.0000, 2.6772, -79.7751, 50.0000, 0.0000, -82.7485, 2.0425},
    {50.0000, 3.1571, -77.2803, 50.0000, 0.0000, -82.7485, 2.8615},
    {50.0000, 2.8361, -74.0200, 50.0000, 0.0000, -82.7485, 3.4412},
    {50.0000, -1.3802, -84.2814, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -1.1848, -84.8006, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, -0.9009, -85.5211, 50.0000, 0.0000, -82.7485, 1.0000},
    {50.0000, 0.0000, 0.0000, 50.0000, -1.0000, 2.0000, 2.3669},
    {50.0000, -1.0000, 2.0000, 50.0000, 0.0000, 0.0000, 2.3669},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0009, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0010, 7.1792},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0011, 7.2195},
    {50.0000, 2.4900, -0.0010, 50.0000, -2.4900, 0.0012, 7.2195},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0009, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0010, -2.4900, 4.8045},
    {50.0000, -0.0010, 2.4900, 50.0000, 0.0011, -2.4900, 4.7461},
    {50.0000, 2.5000, 0.0000, 50.0000, 0.0000, -2.5000, 4.3065},
    {50.0000, 2.5000, 0.0000, 73.0000, 25.0000, -18.0000, 27.1492},
    {50.0000, 2.5000, 0.0000, 61.0000, -5.0000, 29.0000, 22.8977},
    {50.0000, 2.5000, 0.0000, 56.0000, -27.0000, -3.0000, 31.9030},
    {50.0000, 2.5000, 0.0000, 58.0000, 24.0000, 15.0000, 19.4535},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.1736, 0.5854, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2972, 0.0000, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 1.8634, 0.5757, 1.0000},
    {50.0000, 2.5000, 0.0000, 50.0000, 3.2592, 0.3350, 1.0000},
    {60.2574, -34.0099, 36.2677, 60.4626, -34.1751, 39.4387, 1.2644},
    {63.0109, -31.0961, -5.8663, 62.8187, -29.7946, -4.0864, 1.2630},
    {61.2901, 3.7196, -5.3901, 61.4292, 2.2480, -4.9620, 1.8731},
    {35.0831, -44.1164, 3.7933, 35.0232, -40.0716, 1.5901, 1.8645},
    {22.7233, 20.0904, -46.6940, 23.0331, 14.9730, -42.5619, 2.0373},
    {36.4612, 47.8580, 18.3852, 36.2715, 50.5065, 21.2231, 1.4146},
    {90.8027, -2.0831, 1.4410, 91.1528, -1.6435, 0.0447, 1.4441},
    {90.9257, -0.5406, -0.9208, 88.6381, -0.8985, -0.7239, 1.5381},
    {6.7747, -0.2908, -2.4247, 5.8714, -0.0985, -2.2286, 0.6377},
    {2.0776, 0.0795, -1.1350, 0.9033, -0.0636, -0.5514, 0.9082},
};

} // namespace

// Pairs 9 to 15 have nearly or exactly opposite hues, where the mean hue jumps: between pairs 10
// and 11, b2 goes from 0.0010 to 0.0011 and the result from 7.1792 to 7.2195. A formula that takes
// the wrong side of the 180 degree split fails there.
TEST(DeltaE2000, MatchesTheSharmaWuDalalTestData)
{
    const colour white = whiteD50();
    for (size_t i = 0; i < std::size(kSharma); ++i) {
        const LabPair& p = kSharma[i];
        const colour target = fromLab(p.L1, p.a1, p.b1, white);
        const colour measured = fromLab(p.L2, p.a2, p.b2, white);
        double dE = -1;
        // Counting from 1 makes the message match the table's pair numbers. ASSERT stops the test
        // because a failed call leaves no result to compare.
        ASSERT_EQ(Colour_cieDeltaE2000(target, measured, white, &dE), COLOUR_OK) << "pair " << i + 1;
        // The table is rounded to four decimals, an error of up to 0.00005, so 1e-4 is about as
        // tight as it allows.
        EXPECT_NEAR(dE, p.expected, 1e-4) << "pair " << i + 1;
        // CIEDE2000 weights by the means of both colours, so swapping them must not change the
        // result.
        double swapped = -1;
        ASSERT_EQ(Colour_cieDeltaE2000(measured, target, white, &swapped), COLOUR_OK);
        EXPECT_NEAR(swapped, p.expected, 1e-4) << "pair " << i + 1 << " swapped";
    }
}

TEST(DeltaE2000, DoesNotDependOnTheLuminanceScale)
{
    // A measurement in cd/m2 against a white in cd/m2 gives the same answer as relative values.
    const colour white = whiteD50();
    // L*a*b* uses only the ratios to the white, so a common factor cancels out. Here the white's Y
    // goes from 100 to 120.
    colour whiteCd = xyzColour(white.X * 1.2, white.Y * 1.2, white.Z * 1.2);
    // This is pair 27 of the table, hence the expected 1.8731.
    colour t = fromLab(61.2901, 3.7196, -5.3901, white), m = fromLab(61.4292, 2.2480, -4.9620, white);
    // xyzColour leaves L, a and b at zero, so the result can come only from X, Y and Z. Reading
    // the L*a*b* fields instead would give a difference of 0.
    colour tCd = xyzColour(t.X * 1.2, t.Y * 1.2, t.Z * 1.2), mCd = xyzColour(m.X * 1.2, m.Y * 1.2, m.Z * 1.2);
    double dE = 0;
    ASSERT_EQ(Colour_cieDeltaE2000(tCd, mCd, whiteCd, &dE), COLOUR_OK);
    EXPECT_NEAR(dE, 1.8731, 1e-4);
}

// Differences are measured minus target. In the first case dL = 73 - 50 = 23, and dC = sqrt(25^2 +
// 18^2) - 2.5 = 28.305844. dH is 2 * sqrt(C1 * C2) * sin(half the hue turn), so it takes the sign
// of the turn: two chromas of 10 at +90 degrees give 20 * sin(45) = 14.142136. Greys have no hue,
// and their dH must be 0.
TEST(DeltaE76, EuclideanDistanceWithSignedComponents)
{
    const colour white = whiteD50();
    struct Case {
        double t[3], m[3], dE, dL, dC, dH;
    };
    const Case cases[] = {
        {{50, 2.5, 0}, {73, 25, -18}, 36.868008, 23.0, 28.305844, -5.387877}, // hue turns by -35.75 degrees
        {{50, 10, 0}, {50, 0, 10}, 14.142136, 0, 0, 14.142136},               // hue turns by +90 degrees
        {{50, 0, 10}, {50, 10, 0}, 14.142136, 0, 0, -14.142136},              // and back
        {{40, 0, 0}, {45, 0, 0}, 5.0, 5.0, 0, 0},
        {{60, 30, 40}, {60, 30, 40}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        double dE = -1, dL = -1, dC = -1, dH = -1;
        ASSERT_EQ(Colour_cieDeltaE(fromLab(c.t[0], c.t[1], c.t[2], white), fromLab(c.m[0], c.m[1], c.m[2], white),
                                   white, &dE, &dL, &dC, &dH),
                  COLOUR_OK);
        EXPECT_NEAR(dE, c.dE, 1e-6);
        EXPECT_NEAR(dL, c.dL, 1e-6);
        EXPECT_NEAR(dC, c.dC, 1e-6);
        EXPECT_NEAR(dH, c.dH, 1e-6);
        // The three components must add up in squares to the total: 529 + 801.22 + 29.03 = 1359.25
        // = 36.868^2 in the first case. This holds whatever the signs are, which is why dC and dH
        // are also compared by themselves.
        EXPECT_NEAR(dE * dE, dL * dL + dC * dC + dH * dH, 1e-8);
    }
}

TEST(DeltaE94, KnownPairsWithUnitAndTextileWeights)
{
    const colour white = whiteD50();
    struct Case {
        double t[3], m[3], kL, expected;
    };
    // Worked from the CIE 116 definitions, S_C and S_H from the target's chroma.
    const Case cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 1, 1.395039},
        {{50, 2.5, 0}, {73, 25, -18}, 1, 34.689163},
        {{50, 2.5, 0}, {73, 25, -18}, 2, 28.400494},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1, 1.390995},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 2, 1.386693},
    };
    for (const Case& c : cases) {
        double dE = -1;
        ASSERT_EQ(Colour_cieDeltaE94(fromLab(c.t[0], c.t[1], c.t[2], white), fromLab(c.m[0], c.m[1], c.m[2], white),
                                     white, c.kL, 1.0, 1.0, &dE),
                  COLOUR_OK);
        EXPECT_NEAR(dE, c.expected, 1e-5);
    }
}

TEST(DeltaE, BadArgumentsFailWithoutWritingOutputs)
{
    const colour white = whiteD50();
    const colour t = fromLab(50, 1, 1, white), m = fromLab(52, 0, 1, white);
    // These four values are shared by all the calls below and checked once at the end, so a write
    // by any failing call shows up.
    double a = -7, b = -7, c = -7, d = -7;
    EXPECT_EQ(Colour_cieDeltaE(t, m, colour{}, &a, &b, &c, &d), COLOUR_ERR_BAD_ARGUMENT);
    // Each output is null in turn while the others are valid. All pointers must therefore be
    // checked before the first result is stored.
    EXPECT_EQ(Colour_cieDeltaE(t, m, white, nullptr, &b, &c, &d), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE(t, m, white, &a, nullptr, &c, &d), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE(t, m, white, &a, &b, nullptr, &d), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE(t, m, white, &a, &b, &c, nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE94(t, m, colour{}, 1, 1, 1, &a), COLOUR_ERR_BAD_ARGUMENT);
    // The weights are divisors, so zero is refused like a negative one. NaN needs its own case
    // because it compares false with everything and slips past a plain test for k <= 0.
    EXPECT_EQ(Colour_cieDeltaE94(t, m, white, 0, 1, 1, &a), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE94(t, m, white, 1, -1, 1, &a), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE94(t, m, white, 1, 1, NAN, &a), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE94(t, m, white, 1, 1, 1, nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE2000(t, m, colour{}, &a), COLOUR_ERR_BAD_ARGUMENT);
    // A NaN in the sample itself is refused too, not passed on into the result.
    EXPECT_EQ(Colour_cieDeltaE2000(t, xyzColour(NAN, 1, 1), white, &a), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_cieDeltaE2000(t, m, white, nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(a, -7);
    EXPECT_EQ(b, -7);
    EXPECT_EQ(c, -7);
    EXPECT_EQ(d, -7);
}
