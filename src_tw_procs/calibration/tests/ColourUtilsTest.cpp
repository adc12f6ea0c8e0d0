/*
 * Checks the D50 white, the Bradford matrix, the chromatic adaptation between two whites and the
 * matrix-times-XYZ conversion. The functions are tested in the global namespace and compared with
 * a second build in namespace tw, whose definitions come from ColourUtilsInNamespace.cpp, so that
 * source must be linked into the same test program.
 */
#include "colour_utils.h"

#include <gtest/gtest.h>

#include "calibration/tests/TestColours.h"

// The same functions as the profile library declares them.
namespace tw {
#include "colour_utils_functions.inc"
}

namespace {

using calc_test::xyz;

// Returns the nine matrix elements row by row. The NAN preset makes a failed copy visible, because
// NaN compares unequal to everything.
std::vector<double> elements(const matrixtmp<double>& m)
{
    std::vector<double> v(9, NAN);
    EXPECT_TRUE(m.copyToArray(v.data(), 9));
    return v;
}

TEST(ColourUtils, D50IsTheIccWhiteScaled)
{
    const colour c = Colour_D50(100.0);
    EXPECT_DOUBLE_EQ(c.X, 96.42);
    EXPECT_DOUBLE_EQ(c.Y, 100.0);
    EXPECT_DOUBLE_EQ(c.Z, 82.49);
    // The sum 96.42 + 100 + 82.49 is 278.91, which gives x = 0.3457 and y = 0.3585.
    EXPECT_NEAR(c.x, 0.3457, 1e-4);
    EXPECT_NEAR(c.y, 0.3585, 1e-4);
    EXPECT_EQ(c.L, 0.0);
    EXPECT_EQ(c.red, 0.0);
    EXPECT_EQ(c.colourTemperature, 0u);
}

TEST(ColourUtils, IdentityAndBradford)
{
    EXPECT_EQ(elements(Colour_IdentityMatrix()), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    // The Bradford matrix is not symmetric, so this comparison also fixes the row order.
    EXPECT_EQ(elements(Colour_BradfordMatrix()),
              (std::vector<double>{0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296}));
}

TEST(ColourUtils, BradfordAdaptationD65ToD50MatchesThePublishedMatrix)
{
    // Published Bradford D65-to-D50 matrix for D65 (0.95047, 1, 1.08883) and
    // D50 (0.96422, 1, 0.82521).
    const double published[9] = {
        1.0478112, 0.0228866, -0.0501270, 0.0295424, 0.9904844, -0.0170491, -0.0092345, 0.0150436, 0.7521316,
    };
    const colour d65 = xyz(0.95047, 1.0, 1.08883);
    const colour d50 = xyz(0.96422, 1.0, 0.82521);
    // The destination white comes first and the source white second; swapping them would give the
    // inverse adaptation.
    const std::vector<double> m = elements(Colour_CalcChadMatrix(d50, d65, Colour_BradfordMatrix()));
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(m[i], published[i], 1e-6) << i;
}

TEST(ColourUtils, AdaptationMapsSourceWhiteOntoDestination)
{
    const colour d50 = Colour_D50(1.0);
    const colour source = xyz(0.9505, 1.0, 1.089);
    const matrixtmp<double> chad = Colour_CalcChadMatrix(d50, source, Colour_BradfordMatrix());
    const colour adapted = Colour_ConvertXYZ(chad, source);
    EXPECT_NEAR(adapted.X, d50.X, 1e-12);
    EXPECT_NEAR(adapted.Y, d50.Y, 1e-12);
    EXPECT_NEAR(adapted.Z, d50.Z, 1e-12);

    // Same white on both sides: the identity.
    const std::vector<double> same = elements(Colour_CalcChadMatrix(d50, d50, Colour_BradfordMatrix()));
    // The result is the identity only up to rounding, as a matrix is multiplied by its own
    // inverse, hence a tolerance instead of exact equality.
    const std::vector<double> id = elements(Colour_IdentityMatrix());
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(same[i], id[i], 1e-12) << i;
}

TEST(ColourUtils, ConvertXYZFillsOnlyTristimulus)
{
    colour c = xyz(1.0, 2.0, 3.0);
    // L and red are set so that copying them from the input would be noticed.
    c.L = 50;
    c.red = 0.5;
    // The rows give X = 2 * 1, Y = 3 * 2 and Z = 1 * 1 + 1 * 3. Read by columns, X would be 5 and
    // Z would be 3.
    const double scale[9] = {2, 0, 0, 0, 3, 0, 1, 0, 1};
    const colour out = Colour_ConvertXYZ(matrixtmp<double>(scale, 3, 3), c);
    EXPECT_EQ(out.X, 2.0);
    EXPECT_EQ(out.Y, 6.0);
    EXPECT_EQ(out.Z, 4.0);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.y, 0.0);
    EXPECT_EQ(out.L, 0.0);
    EXPECT_EQ(out.red, 0.0);
}

TEST(ColourUtils, NamespacedBuildGivesTheSameResults)
{
    const colour a = Colour_D50(80.0);
    const colour b = tw::Colour_D50(80.0);
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.x, b.x);
    const colour d65 = xyz(0.9505, 1.0, 1.089);
    EXPECT_TRUE(Colour_CalcChadMatrix(a, d65, Colour_BradfordMatrix()) ==
                tw::Colour_CalcChadMatrix(b, d65, tw::Colour_BradfordMatrix()));
    EXPECT_TRUE(tw::Colour_IdentityMatrix() == Colour_IdentityMatrix());
    // Both builds use the same global colour and matrix types, so a matrix from one can be passed
    // to the other, and their results are compared exactly.
    EXPECT_EQ(tw::Colour_ConvertXYZ(Colour_BradfordMatrix(), d65).Z, Colour_ConvertXYZ(Colour_BradfordMatrix(), d65).Z);
}

} // namespace
