/*
 * Checks the one-dimensional tables, the matrix, the exponent estimate and the merging of grids
 * against results that can be worked out by hand. Refused calls are checked twice, for their error
 * code and for outputs that keep the values set before the call. Those starting values differ from
 * the results a successful call would give, so a stray write is noticed. The merge test builds its
 * grids with the shared lattice helper and chains them.
 */
#include "lut3d/ColourTransforms.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "GridBuilders.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using lut3d_test::evenLevels;

// A table whose entries all differ: t[i] = 255 i + 7 (i odd adds 3 more).
std::vector<unsigned short> table(unsigned short offset)
{
    std::vector<unsigned short> t(256);
    for (int i = 0; i < 256; ++i) {
        // The largest entry used is 255 * 255 + 13 + 3 = 65041, so the cast to 16 bits loses
        // nothing.
        t[i] = static_cast<unsigned short>(255 * i + offset + (i % 2) * 3);
    }
    return t;
}

TEST(ColourTransformsTest, OneDimensionalTablesIndexAndInterpolate)
{
    std::vector<unsigned short> tR = table(7), tG = table(11), tB = table(13);
    int r = -1, g = -1, b = -1;
    // The integer form returns table entries as they are, without the scaling of the precise form:
    // green is 255 * 128 + 11 = 32651.
    EXPECT_CODE(vora::kErrorSuccess, lut3d::Apply1DLUT(0, 128, 255, tR.data(), tG.data(), tB.data(), r, g, b));
    EXPECT_EQ(r, tR[0]);
    EXPECT_EQ(g, tG[128]);
    EXPECT_EQ(b, tB[255]);

    unsigned short low = 0, high = 65280;
    // Table values from low to high are stretched to 0..65535, here by 257/256.
    const double scale = 65535.0 / 65280.0;
    // Inputs of 0..65535 spread over 256 entries, so entry i sits at 257 i. The input 128.5 lies
    // halfway between entries 0 and 1, which hold 7 and 265; their mean of 136 scales to
    // 136.53125.
    const struct {
        double v;
        double expectR; // from tR
    } cases[] = {
        {65535.0, tR[255] * scale},
        {128.5, (tR[0] + tR[1]) / 2.0 * scale},
        {0.0, tR[0] * scale},
        {257.0 * 100, tR[100] * scale},
        {257.0 * 254 + 128.5, (tR[254] + tR[255]) / 2.0 * scale},
    };
    for (const auto& c : cases) {
        double oR = -1, oG = -1, oB = -1;
        EXPECT_CODE(vora::kErrorSuccess,
                    lut3d::ApplyPrecise1DLUT(c.v, c.v, c.v, tR.data(), tG.data(), tB.data(), low, high, oR, oG, oB));
        EXPECT_NEAR(oR, c.expectR, 1e-9) << c.v;
        // The red and green tables differ by -4 at each index, so interpolation keeps that
        // difference and scaling makes it -4.015625.
        EXPECT_NEAR(oR - oG, (tR[0] - tG[0]) * scale, 1e-9) << c.v;
    }

    // Outside 0..65535 no table is read and the outputs stay.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only blue is out of range, so the check also shows that red and green are not written before
    // the refusal.
    for (double bad : {-0.5, 65535.5, 1e300, nan}) {
        double oR = 1, oG = 2, oB = 3;
        EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::ApplyPrecise1DLUT(1000.0, 1000.0, bad, tR.data(), tG.data(),
                                                                          tB.data(), low, high, oR, oG, oB));
        // The three outputs are packed into one number: 1 + 20 + 300 = 321.
        EXPECT_EQ(oR + oG * 10 + oB * 100, 321.0) << bad;
    }
}

TEST(ColourTransformsTest, IntegerMatrixTruncatesTowardZero)
{
    double m[3][3] = {{-0.25, -0.5, 0.25}, {1.0, 0.9, 0.8}, {-1.0, -0.9, -0.8}};
    int r = 9, g = 9, b = 9;
    // Integer arguments select the truncating overload. With all inputs 1 each output is the sum
    // of its row: -0.5, 2.7 and -2.7.
    EXPECT_CODE(vora::kErrorSuccess, lut3d::ApplyMatrix(1, 1, 1, m, r, g, b));
    EXPECT_EQ(r, 0) << "-0.5 truncates to 0, not -1";
    EXPECT_EQ(g, 2);
    EXPECT_EQ(b, -2);

    double dr, dg, db;
    EXPECT_CODE(vora::kErrorSuccess, lut3d::ApplyMatrix(1.0, 1.0, 1.0, m, dr, dg, db));
    EXPECT_DOUBLE_EQ(dr, -0.5);
    EXPECT_DOUBLE_EQ(dg, 2.7);
    EXPECT_DOUBLE_EQ(db, -2.7);

    // A product no int holds is refused, the outputs kept.
    double big[3][3] = {{1e10, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Green and blue would both fit as 1, so a sum of 12 shows that a single bad channel stops all
    // three writes.
    r = g = b = 4;
    EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::ApplyMatrix(1, 1, 1, big, r, g, b));
    EXPECT_EQ(r + g + b, 12);
}

TEST(ColourTransformsTest, EstimatePowerFindsTheToneCurveExponent)
{
    std::vector<int> levels(256);
    for (int i = 0; i < 256; ++i) {
        levels[i] = i;
    }
    const struct {
        double exponent, offset;
    } cases[] = {{2.2, 0.0}, {2.2, 12.5}, {1.0, 0.0}, {1.8, -3.0}, {2.6, 40.0}};
    // The curve is 100 times the power function plus an offset. The offset is also the curve's
    // value at level 0, and the estimate must not depend on it.
    for (const auto& c : cases) {
        std::vector<double> curve(256);
        for (int i = 0; i < 256; ++i) {
            curve[i] = std::pow(i / 255.0, c.exponent) * 100.0 + c.offset;
        }
        double power = -1.0;
        EXPECT_CODE(vora::kErrorSuccess, lut3d::EstimatePower(256, levels.data(), curve.data(), &power));
        EXPECT_NEAR(power, c.exponent, 1e-9) << c.exponent << " + " << c.offset;
    }

    // A flat curve improves on nothing: 0.
    std::vector<double> flat(256, 50.0);
    // Starting from -1 shows that the 0 is really written by the call.
    double power = -1.0;
    EXPECT_CODE(vora::kErrorSuccess, lut3d::EstimatePower(256, levels.data(), flat.data(), &power));
    EXPECT_EQ(power, 0.0);

    power = 7.0;
    EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::EstimatePower(0, levels.data(), flat.data(), &power));
    EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::EstimatePower(256, nullptr, flat.data(), &power));
    EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::EstimatePower(256, levels.data(), flat.data(), nullptr));
    EXPECT_EQ(power, 7.0);
}

TEST(ColourTransformsTest, MergeCarriesTruncatedInThroughEveryGridInTurn)
{
    // The target: in values with fractions, to be truncated; halves and sums land between integers, so the
    // truncation of an interpolated value is safe from rounding.
    lut3d::C3D target;
    // Truncation turns these levels into 0, 101 and 201.
    target.setgird({0.9, 101.6, 201.2});

    // Halves every channel over 0..256.
    lut3d::C3D half = lut3d_test::lattice(evenLevels(5, 256.0), evenLevels(5, 256.0), evenLevels(5, 256.0),
                                          [](double r, double g, double b, double& oR, double& oG, double& oB) {
                                              oR = r / 2;
                                              oG = g / 2;
                                              oB = b / 2;
                                          });
    // A single red level: no look-up succeeds, values pass on.
    lut3d::C3D flat;
    flat.resize(1, 3, 3);
    // Adds 1.5 to red over 0..300 on every channel.
    lut3d::C3D redUp = lut3d_test::lattice({0, 300}, {0, 300}, {0, 300},
                                           [](double r, double g, double b, double& oR, double& oG, double& oB) {
                                               oR = r + 1.5;
                                               oG = g;
                                               oB = b;
                                           });

    // The last case shows that values are truncated after each grid. Red 101 halves to 50.5 and is
    // cut to 50, then 50 + 1.5 is cut to 51; carrying the fraction along would give 52. Level 0
    // becomes 1.5 and ends as 1.
    const struct {
        const char* what;
        std::vector<lut3d::C3D> grids;
        int red[3];   // per level index
        int other[3]; // green and blue per level index
    } cases[] = {
        {"no grids", {}, {0, 101, 201}, {0, 101, 201}},
        {"half", {half}, {0, 50, 100}, {0, 50, 100}},
        {"half then a grid that cannot look up", {half, flat}, {0, 50, 100}, {0, 50, 100}},
        {"half then red up", {half, redUp}, {1, 51, 101}, {0, 50, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The merge writes its results into the grid it is given, so each case starts from a fresh
        // copy.
        lut3d::C3D grid(target);
        EXPECT_CODE(vora::kErrorSuccess, lut3d::Merge3DLUT(grid, c.grids));
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // Red follows the first index, green the second and blue the third, which is why
                // the loop variables sit in different places in these checks.
                EXPECT_EQ(grid.Rout(i, j, 1), c.red[i]);
                EXPECT_EQ(grid.Gout(i, j, 2), c.other[j]);
                EXPECT_EQ(grid.Bout(2, i, j), c.other[j]);
                EXPECT_EQ(grid.Rin(i, j, 0), target.Rin(i, j, 0)) << "in values stay";
            }
        }
    }

    lut3d::C3D empty;
    EXPECT_CODE(vora::kErrorGeneral, lut3d::Merge3DLUT(empty, {half}));

    // An "in" value no int holds changes no node.
    lut3d::C3D hostile(target);
    // The bad value is in the last node. Red at (1, 0, 0) would become 101 in a successful merge,
    // so finding 101.6 shows that earlier nodes were not written either.
    hostile.Bin(2, 2, 2) = 1e20;
    EXPECT_CODE(vora::kErrorInvalidArgument, lut3d::Merge3DLUT(hostile, {}));
    EXPECT_EQ(hostile.Rout(1, 0, 0), 101.6);
}

} // namespace
