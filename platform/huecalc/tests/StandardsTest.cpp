/*
 * Checks the tables of standard white points and gamuts, and the tone curves that are written into
 * caller-owned arrays. Whites and gamuts are returned by value, so an unknown standard shows as an
 * all-zero record, whereas the curve functions return an error code and must leave the array as it
 * was. The L* curve differs from the others in taking a white and a black luminance instead of a
 * standard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TestColours.h"
#include "huecalc/huecalc.h"

namespace {

// Compares bytes, so all fields count, including the temperature and the reserved ones. A negative
// zero would not pass as zero.
bool allZero(const colour& c)
{
    const colour zero{};
    return std::memcmp(&c, &zero, sizeof c) == 0;
}

} // namespace

TEST(Standards, Whites)
{
    const struct {
        int standard;
        double x, y;
    } cases[] = {
        {COLOUR_STD_ADOBE_RGB, 0.3127, 0.3290}, {COLOUR_STD_SRGB, 0.3127, 0.3290}, {COLOUR_STD_REC2020, 0.3127, 0.3290},
        {COLOUR_STD_DCI, 0.314, 0.351},         {COLOUR_STD_D50, 0.3457, 0.3585},  {COLOUR_STD_D65, 0.3127, 0.3290},
    };
    for (const auto& c : cases) {
        // The chromaticities are constants handed through without arithmetic, so exact equality is
        // right.
        colour w = Colour_getStandardWhitePointValue(c.standard);
        EXPECT_EQ(w.x, c.x) << c.standard;
        EXPECT_EQ(w.y, c.y) << c.standard;
        // With x and y cleared nothing may remain: a standard white carries a chromaticity but no
        // luminance.
        w.x = w.y = 0;
        EXPECT_TRUE(allZero(w)) << c.standard;
    }
    // PQ and HLG have a tone curve, tested below, but no white point here. The plain numbers are
    // not standards at all.
    for (int none : std::initializer_list<int>{COLOUR_STD_PQ, COLOUR_STD_HLG, -1, 12, 1000})
        EXPECT_TRUE(allZero(Colour_getStandardWhitePointValue(none))) << none;
}

TEST(Standards, GamutsHavePrimariesAndWhiteButNoBlack)
{
    const PrimaryColours rec2020 = Colour_getStandardRGBWgamutValue(COLOUR_STD_REC2020);
    EXPECT_EQ(rec2020.red.x, 0.708);
    EXPECT_EQ(rec2020.green.y, 0.797);
    EXPECT_EQ(rec2020.blue.x, 0.131);
    const PrimaryColours adobe = Colour_getStandardRGBWgamutValue(COLOUR_STD_ADOBE_RGB);
    EXPECT_EQ(adobe.green.x, 0.21);
    EXPECT_EQ(adobe.green.y, 0.71);
    const PrimaryColours smpte = Colour_getStandardRGBWgamutValue(COLOUR_STD_SMPTE_C);
    EXPECT_EQ(smpte.red.x, 0.630);
    EXPECT_EQ(smpte.blue.y, 0.070);
    // Relies on the standards from ADOBE_RGB to DCI having consecutive numbers. The white of a
    // gamut must equal the one from the white point function, so a change to one table has to be
    // made in the other.
    for (int s = COLOUR_STD_ADOBE_RGB; s <= COLOUR_STD_DCI; ++s) {
        const PrimaryColours p = Colour_getStandardRGBWgamutValue(s);
        EXPECT_TRUE(allZero(p.black)) << s;
        const colour w = Colour_getStandardWhitePointValue(s);
        EXPECT_EQ(p.white.x, w.x) << s;
        EXPECT_EQ(p.white.y, w.y) << s;
        // Every standard gamut gives a usable matrix.
        void* m = nullptr;
        ASSERT_EQ(Colour_GetMatrix(&m, 0, p.red, p.green, p.blue, p.white), COLOUR_OK) << s;
        EXPECT_EQ(Colour_ReleaseMatrix(m), COLOUR_OK);
    }
    // D50 and D65 name a white only, so asking for their gamut gives zeros, even in the white
    // member.
    for (int none : std::initializer_list<int>{COLOUR_STD_D50, COLOUR_STD_D65, COLOUR_STD_PQ, COLOUR_STD_HLG, -3, 99}) {
        const PrimaryColours p = Colour_getStandardRGBWgamutValue(none);
        EXPECT_TRUE(allZero(p.red) && allZero(p.green) && allZero(p.blue) && allZero(p.white) && allZero(p.black))
            << none;
    }
}

// Most curves join a straight part and a power part, and for sRGB and Rec. 709 both are probed:
// 0.04 / 12.92 lies on the straight part, ((0.5 + 0.055) / 1.055)^2.4 = 0.214041 on the other.
// Rec. 709 and Rec. 2020 differ by only 0.00013 at 0.5, far more than the tolerance of 1e-6, so
// mixing them up fails. HLG at 0.5 is 0.5^2 / 3 = 1/12, then raised to 1.2.
TEST(Standards, ToneCurvesKnownPoints)
{
    const struct {
        int standard;
        double level, expected, tolerance;
    } cases[] = {
        {COLOUR_STD_SRGB, 0.5, 0.214041, 1e-6},
        {COLOUR_STD_SRGB, 0.04, 0.04 / 12.92, 1e-12},
        {COLOUR_STD_ADOBE_RGB, 0.5, std::pow(0.5, 2.19921875), 1e-12},
        {COLOUR_STD_REC709, 0.5, 0.259589, 1e-6},
        {COLOUR_STD_REC709, 0.05, 0.05 / 4.5, 1e-12},
        {COLOUR_STD_REC2020, 0.5, 0.259719, 1e-6},
        {COLOUR_STD_REC1886, 0.5, std::pow(0.5, 2.4), 1e-12},
        {COLOUR_STD_DCI, 0.5, std::pow(0.5, 2.6), 1e-12},
        {COLOUR_STD_PQ, 0.508078, 0.01, 1e-5}, // 100 cd/m2 of 10 000
        {COLOUR_STD_PQ, 0.751827, 0.1, 1e-5},  // 1000 cd/m2
        {COLOUR_STD_HLG, 0.5, std::pow(1.0 / 12.0, 1.2), 1e-12},
    };
    for (const auto& c : cases) {
        // A fine table puts an entry within 5e-7 of each probe level.
        const int count = 1000001;
        // A table of 256 entries has none at level 0.5, which falls between 127 and 128. With
        // 1000001 entries the step is 1e-6, so 0.5 is entry 500000 and a level of six decimals has
        // its own entry.
        std::vector<double> fine(count);
        ASSERT_EQ(Colour_getStandardLut(fine.data(), count, c.standard), COLOUR_OK);
        // Rounded, not truncated, because the product can land just below a whole number and would
        // then pick the entry before.
        const size_t i = static_cast<size_t>(std::lround(c.level * (count - 1)));
        EXPECT_NEAR(fine[i], c.expected, c.tolerance) << c.standard << " at " << c.level;
    }
}

TEST(Standards, EveryToneCurveRunsFromZeroToOneAndRises)
{
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) {
        double t256[256];
        ASSERT_EQ(Colour_getStandardLutValue(t256, s), COLOUR_OK) << s;
        std::vector<double> t1024(1024);
        ASSERT_EQ(Colour_getStandardLut(t1024.data(), 1024, s), COLOUR_OK) << s;
        // Black must be exactly 0, while the top entry goes through powers and may miss 1 by
        // rounding.
        EXPECT_EQ(t256[0], 0.0) << s;
        EXPECT_NEAR(t256[255], 1.0, 1e-9) << s;
        EXPECT_NEAR(t1024[1023], 1.0, 1e-9) << s;
        // The rise must be strict, so two equal neighbours fail too, even in the dark end where
        // the steps are smallest.
        for (int i = 1; i < 256; ++i)
            ASSERT_GT(t256[i], t256[i - 1]) << s << " at " << i;
        for (int i = 1; i < 1024; ++i)
            ASSERT_GT(t1024[i], t1024[i - 1]) << s << " at " << i;
        // Exact equality holds when the level is index / (count - 1), because both quotients round
        // to the same double. The table size must not change the curve.
        EXPECT_EQ(t256[85], t1024[341]) << s; // 85/255 == 341/1023 == 1/3
    }
}

TEST(Standards, ToneCurveBadArgumentsLeaveTheTableAlone)
{
    double table[256];
    // A value no curve can produce, so even a single overwritten entry is noticed at the end.
    for (double& v : table)
        v = -5;
    for (int none : std::initializer_list<int>{COLOUR_STD_D50, COLOUR_STD_D65, -1, 12})
        EXPECT_EQ(Colour_getStandardLutValue(table, none), COLOUR_ERR_BAD_ARGUMENT) << none;
    // With one entry the level would be divided by count - 1 = 0, so two is the smallest size with
    // both ends.
    EXPECT_EQ(Colour_getStandardLut(table, 1, COLOUR_STD_SRGB), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getStandardLut(table, 0, COLOUR_STD_SRGB), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getStandardLut(table, -4, COLOUR_STD_SRGB), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getStandardLut(nullptr, 256, COLOUR_STD_SRGB), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getStandardLutValue(nullptr, COLOUR_STD_SRGB), COLOUR_ERR_BAD_ARGUMENT);
    for (double v : table)
        ASSERT_EQ(v, -5);
}

TEST(LStarCurve, LinearInLightnessBetweenBlackAndWhite)
{
    double zeroBlack[256];
    ASSERT_EQ(Colour_getLSTARLutValue(zeroBlack, 100.0, 0.0), COLOUR_OK);
    EXPECT_EQ(zeroBlack[0], 0.0);
    EXPECT_NEAR(zeroBlack[255], 1.0, 1e-12);
    // L* = 100 * 153/255 = 60: Y = ((60 + 16) / 116)^3.
    EXPECT_NEAR(zeroBlack[153], std::pow(76.0 / 116.0, 3.0), 1e-12);
    // L* = 100 * 5/255 < 8 is on the linear segment.
    EXPECT_NEAR(zeroBlack[5], (500.0 / 255.0) * 27.0 / 24389.0, 1e-12);

    // A black above zero shows that entries are relative to the range: 0 means 0.5 and 1 means
    // 120, not zero light.
    const double white = 120.0, black = 0.5;
    std::vector<double> t(1024);
    ASSERT_EQ(Colour_getLSTARLut(t.data(), 1024, white, black), COLOUR_OK);
    EXPECT_EQ(t[0], 0.0);
    EXPECT_NEAR(t[1023], 1.0, 1e-12);
    // Each entry's luminance has L* (against the white) on the straight line from black's L* to 100.
    colour w = xyzColour(0.9642 * white, white, 0.8249 * white);
    colour k = xyzColour(0.9642 * black, black, 0.8249 * black);
    // The black's own L* is where the line starts: 0.5 / 120 = 0.00417 is on the linear segment,
    // so L* = 0.00417 * 903.3 = 3.76.
    ASSERT_EQ(Colour_XYZ2Lab(&k, w), COLOUR_OK);
    for (int i : {1, 100, 511, 900}) {
        // Undoes the scaling to get the luminance back. For entry 511 the L* should then be 3.76 +
        // 96.24 * 511 / 1023 = 51.83.
        const double Y = black + t[i] * (white - black);
        colour c = xyzColour(0.9642 * Y, Y, 0.8249 * Y);
        ASSERT_EQ(Colour_XYZ2Lab(&c, w), COLOUR_OK);
        EXPECT_NEAR(c.L, k.L + (100.0 - k.L) * i / 1023.0, 1e-9) << i;
    }
    for (int i = 1; i < 1024; ++i)
        ASSERT_GT(t[i], t[i - 1]);
}

TEST(LStarCurve, BadLuminancesFail)
{
    // A usable pair is finite, with black at least 0 and white above black. Equal values leave a
    // range of zero to divide by, and NaN or infinity must be caught before the table is touched.
    const struct {
        double white, black;
    } bad[] = {{0, 0}, {100, 100}, {50, 80}, {100, -1}, {-10, -20}, {NAN, 0}, {100, NAN}, {INFINITY, 0}};
    double table[256];
    for (double& v : table)
        v = -5;
    for (const auto& b : bad) {
        EXPECT_EQ(Colour_getLSTARLutValue(table, b.white, b.black), COLOUR_ERR_BAD_ARGUMENT)
            << b.white << " " << b.black;
        EXPECT_EQ(Colour_getLSTARLut(table, 256, b.white, b.black), COLOUR_ERR_BAD_ARGUMENT);
    }
    EXPECT_EQ(Colour_getLSTARLut(table, 1, 100, 0), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getLSTARLut(nullptr, 256, 100, 0), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_getLSTARLutValue(nullptr, 100, 0), COLOUR_ERR_BAD_ARGUMENT);
    for (double v : table)
        ASSERT_EQ(v, -5);
}
