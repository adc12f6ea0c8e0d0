/*
 * Checks the conversion between chromaticity and colour temperature through the exported functions
 * only. Known whites fix absolute values, round trips check that both directions agree, and the
 * remaining cases cover what happens to other fields and to input without an answer. The two
 * directions report failure differently: Colour_xy2tmp returns a code, Colour_tmp2xy returns x = y
 * = 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestColours.h"
#include "huecalc/huecalc.h"

namespace {

colour temperature(uint32_t kelvin)
{
    colour c{};
    c.colourTemperature = kelvin;
    return c;
}

double mired(double kelvin) { return 1e6 / kelvin; }

} // namespace

// Tolerances are in kelvin. The first three whites must come within 5 K, while the 9300 K white is
// allowed 30 K.
TEST(Cct, KnownWhites)
{
    struct Case {
        double x, y;
        uint32_t kelvin;
        uint32_t tolerance;
    };
    const Case cases[] = {
        {0.3127, 0.3290, 6504, 5},   // D65
        {0.3457, 0.3585, 5003, 5},   // D50
        {0.44757, 0.40745, 2856, 5}, // illuminant A, a Planckian radiator
        {0.2831, 0.2971, 9300, 30},  // the common 9300 K monitor white
    };
    for (const Case& c : cases) {
        colour w = xyYColour(c.x, c.y, 1.0);
        ASSERT_EQ(Colour_xy2tmp(&w), COLOUR_OK) << c.x << ", " << c.y;
        EXPECT_NEAR(double(w.colourTemperature), double(c.kelvin), double(c.tolerance)) << c.x << ", " << c.y;
    }
}

TEST(Cct, TemperatureToChromaticityFollowsDaylightThenPlanckianLocus)
{
    const colour d65 = Colour_tmp2xy(temperature(6504));
    EXPECT_NEAR(d65.x, 0.31271, 1e-5);
    EXPECT_NEAR(d65.y, 0.32912, 1e-5);
    const colour d50 = Colour_tmp2xy(temperature(5003));
    EXPECT_NEAR(d50.x, 0.3457, 1e-4);
    EXPECT_NEAR(d50.y, 0.3585, 1e-4);
    // 2856 K is below 4000 K and so tests the Planckian branch; the two temperatures above take
    // the daylight branch.
    const colour a = Colour_tmp2xy(temperature(2856));
    EXPECT_NEAR(a.x, 0.44757, 1e-4);
    EXPECT_NEAR(a.y, 0.40745, 1e-4);
}

// 3999 and 4000 sit on either side of the switch between the two loci, and 1000 and 25000 are the
// ends of the accepted range.
TEST(Cct, RoundTripsThroughTheChromaticity)
{
    for (uint32_t kelvin :
         {1000u, 1500u, 2000u, 2700u, 3200u, 3999u, 4000u, 5000u, 5500u, 6500u, 7500u, 9300u, 12000u, 18000u, 25000u}) {
        colour c = Colour_tmp2xy(temperature(kelvin));
        // Cleared so that the value compared below must come from x and y and cannot be the input
        // left in the struct.
        c.colourTemperature = 0;
        ASSERT_EQ(Colour_xy2tmp(&c), COLOUR_OK) << kelvin;
        if (kelvin < 4000) {
            // On the Planckian locus the temperature comes back exactly.
            EXPECT_NEAR(double(c.colourTemperature), double(kelvin), 1.0) << kelvin;
        } else {
            // Daylight lies off the Planckian locus; within 0.1 mired, about 4 K at 6500 K.
            EXPECT_NEAR(mired(c.colourTemperature), mired(kelvin), 0.1)
                << kelvin << " K came back as " << c.colourTemperature;
        }
    }
}

TEST(Cct, TemperatureKeepsTheOtherFields)
{
    colour c = temperature(6504);
    c.Y = 120.0;
    c.red = 1.0;
    // The colour is passed and returned by value, so fields other than x and y have to travel
    // through the call unchanged.
    const colour r = Colour_tmp2xy(c);
    EXPECT_EQ(r.Y, 120.0);
    EXPECT_EQ(r.red, 1.0);
    EXPECT_EQ(r.colourTemperature, 6504u);
}

TEST(Cct, TemperatureOutsideTheLociGivesNoChromaticity)
{
    // 999 and 25001 are one kelvin outside the accepted range, which pins both limits.
    for (uint32_t kelvin : {0u, 999u, 25001u, 100000u}) {
        colour c = temperature(kelvin);
        // Non-zero values beforehand prove that the function clears x and y and does not merely
        // leave them alone.
        c.x = 0.3;
        c.y = 0.3;
        const colour r = Colour_tmp2xy(c);
        EXPECT_EQ(r.x, 0.0) << kelvin;
        EXPECT_EQ(r.y, 0.0) << kelvin;
        colour xyz = r;
        // Y is set to a valid value so that y = 0 is the reason for the refusal: a missing
        // chromaticity cannot turn into XYZ unnoticed.
        xyz.Y = 1.0;
        EXPECT_EQ(Colour_Yxy2XYZ_UsingOneStruct(&xyz), COLOUR_ERR_BAD_ARGUMENT);
    }
}

TEST(Cct, ChromaticityWithoutATemperatureFails)
{
    // The rows reach different checks. 970 K is about 1031 mired and 150 000 K about 6.7 mired;
    // both lie inside the search table, so it is the range test on the rounded temperature that
    // refuses them.
    const struct {
        double x, y;
    } bad[] = {
        {0.3, 0.0},       // no y
        {0.0, 0.0},       // a cleared colour
        {0.2, 0.9},       // far above the locus
        {0.15, 0.06},     // a blue primary
        {0.72, 0.27},     // redder than any temperature
        {0.6570, 0.3407}, // the locus at 970 K, below the range
        {0.2417, 0.2368}, // the locus at 150 000 K, above the range
        {NAN, 0.3},
    };
    for (const auto& b : bad) {
        colour c = xyYColour(b.x, b.y, 1.0);
        // A recognisable old value shows that a failed call does not write the field.
        c.colourTemperature = 1234;
        EXPECT_EQ(Colour_xy2tmp(&c), COLOUR_ERR_BAD_ARGUMENT) << b.x << ", " << b.y;
        EXPECT_EQ(c.colourTemperature, 1234u);
    }
    EXPECT_EQ(Colour_xy2tmp(nullptr), COLOUR_ERR_BAD_ARGUMENT);
}
