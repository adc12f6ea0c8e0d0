/*
 * Covers the conversions between XYZ, chromaticity and L*a*b*. They work in place on one colour
 * record, reading some of its fields and filling others, so the round trips copy just the input
 * fields into a fresh record before converting back. Otherwise old values could pass for results.
 * Failing calls must leave the record unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestColours.h"
#include "huecalc/huecalc.h"

TEST(XyzConversions, XYZToxyAndBack)
{
    colour c = xyzColour(41.24, 21.26, 1.93);
    ASSERT_EQ(Colour_XYZ2xy(&c), COLOUR_OK);
    // The divisor is the sum 41.24 + 21.26 + 1.93 = 64.43.
    EXPECT_NEAR(c.x, 41.24 / 64.43, 1e-12);
    EXPECT_NEAR(c.y, 21.26 / 64.43, 1e-12);

    // X and Z start at zero here and have to be rebuilt from x, y and Y.
    colour back = xyYColour(c.x, c.y, c.Y);
    ASSERT_EQ(Colour_Yxy2XYZ_UsingOneStruct(&back), COLOUR_OK);
    EXPECT_NEAR(back.X, 41.24, 1e-9);
    EXPECT_NEAR(back.Y, 21.26, 1e-12);
    EXPECT_NEAR(back.Z, 1.93, 1e-9);
}

TEST(XyzConversions, EveryNameOfTheSameFormulaAgrees)
{
    const colour d65 = xyYColour(0.3127, 0.3290, 100.0);
    // X = 0.3127 / 0.3290 * 100 = 95.0456 and Z = (1 - 0.3127 - 0.3290) / 0.3290 * 100 = 108.9058.
    // Y is an input and must come through untouched.
    for (auto fn : {Colour_Yxy2XYZ_UsingOneStruct, Colour_Yxy2XZ, COLOUR_Yxy2XZ}) {
        colour c = d65;
        ASSERT_EQ(fn(&c), COLOUR_OK);
        EXPECT_NEAR(c.X, 95.0456, 1e-4);
        EXPECT_EQ(c.Y, 100.0);
        EXPECT_NEAR(c.Z, 108.9058, 1e-4);
    }
    colour a = xyzColour(95.0456, 100.0, 108.9058), b = a;
    ASSERT_EQ(Colour_XYZ2xy(&a), COLOUR_OK);
    ASSERT_EQ(Colour_XYZ2Yxy_UsingOneStruct(&b), COLOUR_OK);
    // Exact comparison, since both names must do the same arithmetic.
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(b.Y, 100.0);
}

TEST(XyzConversions, UndefinedInputsFailAndChangeNothing)
{
    colour black{}; // a black reading of all zeros has no chromaticity
    EXPECT_EQ(Colour_XYZ2xy(&black), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_XYZ2Yxy_UsingOneStruct(&black), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(black.x, 0.0);
    EXPECT_EQ(black.y, 0.0);

    // A y of 0 would be the divisor of X and Z. The X of 7 is a marker that a failing call must
    // not replace.
    colour noY = xyYColour(0.3, 0.0, 10.0);
    noY.X = 7.0;
    EXPECT_EQ(Colour_Yxy2XYZ_UsingOneStruct(&noY), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_Yxy2XZ(&noY), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(noY.X, 7.0);

    colour nan = xyzColour(NAN, 1.0, 1.0);
    EXPECT_EQ(Colour_XYZ2xy(&nan), COLOUR_ERR_BAD_ARGUMENT);

    EXPECT_EQ(Colour_XYZ2xy(nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_XYZ2Yxy_UsingOneStruct(nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_Yxy2XYZ_UsingOneStruct(nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_Yxy2XZ(nullptr), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_Yxy2XZ(nullptr), COLOUR_ERR_BAD_ARGUMENT);
}

TEST(LabConversions, WhiteIsLightness100AndNeutral)
{
    // The last white is scaled to Y = 1, so no fixed scale of 100 may be assumed. A colour equal
    // to its white has ratios of 1, which gives L* = 116 - 16 = 100 and equal terms that cancel in
    // a* and b*.
    for (const colour& white : {whiteD50(), xyzColour(95.0456, 100.0, 108.9058), xyzColour(0.9642, 1.0, 0.8249)}) {
        colour c = white;
        ASSERT_EQ(Colour_XYZ2Lab(&c, white), COLOUR_OK);
        EXPECT_NEAR(c.L, 100.0, 1e-12);
        EXPECT_NEAR(c.a, 0.0, 1e-12);
        EXPECT_NEAR(c.b, 0.0, 1e-12);
    }
}

TEST(LabConversions, KnownValuesOnBothSidesOfTheLinearSegment)
{
    const colour white = whiteD50();
    // The cube root of 0.18418651 is 0.56897, and 116 * 0.56897 - 16 = 50.
    colour mid = xyzColour(0.9642 * 18.418651, 18.418651, 0.8249 * 18.418651); // L* 50 gray
    ASSERT_EQ(Colour_XYZ2Lab(&mid, white), COLOUR_OK);
    EXPECT_NEAR(mid.L, 50.0, 1e-5);

    // The ratio 0.005 is under the limit of about 0.00886, so L* is linear: 0.005 * 903.3 = 4.516.
    // The cube root formula would give about 3.84.
    colour dark = xyzColour(0.9642 * 0.5, 0.5, 0.8249 * 0.5); // below (6/29)^3 of the white
    ASSERT_EQ(COLOUR_XYZ2Lab(&dark, white), COLOUR_OK);
    EXPECT_NEAR(dark.L, 0.005 * 24389.0 / 27.0, 1e-9);
    EXPECT_NEAR(dark.a, 0.0, 1e-9);

    colour red = xyzColour(41.2456, 21.2673, 1.9334);
    colour redD65 = red;
    ASSERT_EQ(Colour_XYZ2Lab(&redD65, xyzColour(95.047, 100.0, 108.883)), COLOUR_OK);
    EXPECT_NEAR(redD65.L, 53.24, 0.01); // sRGB red against D65
    EXPECT_NEAR(redD65.a, 80.09, 0.01);
    EXPECT_NEAR(redD65.b, 67.20, 0.01);
}

TEST(LabConversions, LabToXYZIsTheInverse)
{
    const colour white = whiteD50();
    // The third colour has an L* below 8, so the inverse must switch to the linear segment there
    // as well.
    for (const colour& lab : {labColour(50, 2.5, 0), labColour(90.8, -2.08, 1.44), labColour(2.0776, 0.0795, -1.135),
                              labColour(60.26, -34.0, 36.27)}) {
        colour c = lab;
        ASSERT_EQ(Colour_Lab2XYZ(&c, white), COLOUR_OK);
        // Only X, Y and Z are carried over, so L*, a* and b* have to be computed anew.
        colour back = xyzColour(c.X, c.Y, c.Z);
        ASSERT_EQ(Colour_XYZ2Lab(&back, white), COLOUR_OK);
        EXPECT_NEAR(back.L, lab.L, 1e-10);
        EXPECT_NEAR(back.a, lab.a, 1e-10);
        EXPECT_NEAR(back.b, lab.b, 1e-10);
    }
}

TEST(LabConversions, BadWhiteOrNullFails)
{
    const colour sample = xyzColour(20, 20, 20);
    // Each component of the white is a divisor, so one that is zero, negative or NaN is enough to
    // refuse it.
    const colour badWhites[] = {colour{}, xyzColour(96.42, 0.0, 82.49), xyzColour(-1, 100, 82.49),
                                xyzColour(96.42, 100, NAN)};
    for (const colour& white : badWhites) {
        colour c = sample;
        EXPECT_EQ(Colour_XYZ2Lab(&c, white), COLOUR_ERR_BAD_ARGUMENT);
        // The sample starts with L* and X at zero where they would be outputs, so zero afterwards
        // means nothing was stored.
        EXPECT_EQ(c.L, 0.0);
        colour lab = labColour(50, 0, 0);
        EXPECT_EQ(Colour_Lab2XYZ(&lab, white), COLOUR_ERR_BAD_ARGUMENT);
        EXPECT_EQ(lab.X, 0.0);
    }
    EXPECT_EQ(Colour_XYZ2Lab(nullptr, whiteD50()), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(COLOUR_XYZ2Lab(nullptr, whiteD50()), COLOUR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(Colour_Lab2XYZ(nullptr, whiteD50()), COLOUR_ERR_BAD_ARGUMENT);
}
