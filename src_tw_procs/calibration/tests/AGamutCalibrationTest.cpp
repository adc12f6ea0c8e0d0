/*
 * Tests the plane geometry that brings a target chromaticity into the triangle of the primaries,
 * and the matrix step that corrects one primary. The geometry tests build up from lines and
 * intersections through polygons and strips to area codes and the final target. The step tests
 * start from a known matrix, run one correction on a chosen column and check the matrix that the
 * call changed in place.
 */
#include "calibration/AGamutCalibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TWResultCodes.h"
#include "calibration/tests/TestColours.h"
#include "twbase/twerror_exception.h"
#include "twqz_test/ResultCodeAssert.h"

namespace {

using namespace calc_test;

// Sets only x and y, which is all the geometry reads; the other fields stay zero.
colour chroma(double x, double y)
{
    colour c{};
    c.x = x;
    c.y = y;
    return c;
}

// Starts from a zeroed polygon and lets count serve as the write position, so slots past the last
// point stay zero.
APolygon ring(std::initializer_list<APoint> points)
{
    APolygon p{};
    for (const APoint& q : points)
        p.points[p.count++] = q;
    return p;
}

TEST(GamutGeometry, Lines)
{
    // The line y = 2x + 1, written as -2x + y - 1 = 0.
    const AStraightLine l = CalcStraightLinePassesByTwoPoints({0, 1}, {2, 5});
    EXPECT_EQ(l.a, -2.0);
    EXPECT_EQ(l.b, 1.0);
    EXPECT_EQ(l.c, -1.0);
    const AStraightLine v = CalcStraightLinePassesByTwoPoints({0.3, 0}, {0.3, 1});
    EXPECT_EQ(v.a, 1.0);
    EXPECT_EQ(v.b, 0.0);
    EXPECT_EQ(v.c, -0.3);

    // Perpendicular to y = 2x + 1 through (1, 1): slope -1/2.
    const AStraightLine n = CalcNormalLineFromPointToLine({1, 1}, l);
    EXPECT_EQ(n.a, 0.5);
    EXPECT_EQ(n.b, 1.0);
    EXPECT_EQ(n.c, -1.5);
    // Perpendicular to a horizontal line is vertical.
    const AStraightLine h = CalcNormalLineFromPointToLine({0.4, 7}, CalcStraightLinePassesByTwoPoints({0, 2}, {1, 2}));
    EXPECT_EQ(h.a, 1.0);
    EXPECT_EQ(h.b, 0.0);
    EXPECT_EQ(h.c, -0.4);

    // At x = 1 the line is at y = 3, so 4 is above, 2 below and 3 on it. All three values are
    // exact in binary, which the comparison with 0 needs.
    EXPECT_EQ(ComparePointAndExpression({1, 4}, l), 1);
    EXPECT_EQ(ComparePointAndExpression({1, 2}, l), 2);
    EXPECT_EQ(ComparePointAndExpression({1, 3}, l), 0);
    EXPECT_EQ(ComparePointAndExpression({0.5, 0}, v), 1);
    EXPECT_EQ(ComparePointAndExpression({0.1, 0}, v), 2);
}

TEST(GamutGeometry, Intersections)
{
    const AStraightLine x02{1, 0, -0.2};
    const AStraightLine x05{1, 0, -0.5};
    const AStraightLine y03{0, 1, -0.3};
    // Neither coordinate can come from these lines, so an unchanged 9 shows that a failed call
    // wrote nothing.
    APoint out{9, 9};
    EXPECT_FALSE(GetIntersectionOfTwoLines(x02, x05, &out));
    EXPECT_EQ(out.x, 9.0);
    EXPECT_EQ(out.y, 9.0);

    ASSERT_TRUE(GetIntersectionOfTwoLines(x02, y03, &out));
    EXPECT_DOUBLE_EQ(out.x, 0.2);
    EXPECT_DOUBLE_EQ(out.y, 0.3);
    // The same two lines in the other order, because a vertical first line and a vertical second
    // line take different branches.
    ASSERT_TRUE(GetIntersectionOfTwoLines(y03, x02, &out));
    EXPECT_DOUBLE_EQ(out.x, 0.2);
    EXPECT_DOUBLE_EQ(out.y, 0.3);

    // y = x and y = -x + 1 meet at (0.5, 0.5).
    ASSERT_TRUE(GetIntersectionOfTwoLines({-1, 1, 0}, {1, 1, -1}, &out));
    EXPECT_DOUBLE_EQ(out.x, 0.5);
    EXPECT_DOUBLE_EQ(out.y, 0.5);

    // Parallel lines: no point, out untouched.
    out = {9, 9};
    EXPECT_FALSE(GetIntersectionOfTwoLines({-1, 1, 0}, {-1, 1, -1}, &out));
    EXPECT_EQ(out.x, 9.0);
}

// Points on the right and top edges count as inside, those on the left and bottom edges as
// outside. Shapes that share such an edge therefore do not both claim its points. Both ring
// directions must agree.
TEST(GamutGeometry, PointInPolygon)
{
    const APolygon ccw = ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const APolygon cw = ring({{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    struct Case {
        APoint p;
        bool inside;
    } const cases[] = {
        {{0.5, 0.5}, true},  {{1.0, 0.5}, true},  {{0.5, 1.0}, true},   {{0.0, 0.5}, false},
        {{0.5, 0.0}, false}, {{1.5, 0.5}, false}, {{-0.1, 0.5}, false}, {{0.5, 1.1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInPolygon(c.p, ccw), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(IsInPolygon(c.p, cw), c.inside) << c.p.x << "," << c.p.y;
    }
    // A ring without points holds nothing, and its count of 0 must not reach the modulo.
    EXPECT_FALSE(IsInPolygon({0.5, 0.5}, APolygon{}));
}

TEST(GamutGeometry, StripBeyondAnEdge)
{
    // Edge (0.2, 0.2)-(0.6, 0.2), third vertex above: the strip runs down to y = 0.
    const APolygon s = CalcPolygonOutOfGamut({0.2, 0.2}, {0.6, 0.2}, {0.4, 0.5});
    ASSERT_EQ(s.count, 4);
    // The perpendiculars at the edge's ends are x = 0.2 and x = 0.6, and they meet the bottom of
    // the square at y = 0. The outer points come first and last.
    const APoint expected[4] = {{0.2, 0}, {0.2, 0.2}, {0.6, 0.2}, {0.6, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.points[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(s.points[i].y, expected[i].y) << i;
    }
    EXPECT_EQ(s.points[4].x, 0.0);
    EXPECT_TRUE(IsInPolygon({0.4, 0.1}, s));
    // This point is on the triangle's side of the edge, and the next one is below the edge but
    // left of its end.
    EXPECT_FALSE(IsInPolygon({0.4, 0.3}, s));
    EXPECT_FALSE(IsInPolygon({0.1, 0.1}, s));
}

// One point for each code, taken from a different region around the triangle, so a swapped pair of
// vertices or edges shows up as a wrong number.
TEST(GamutGeometry, AreaCodes)
{
    const colour r = red(), g = green(), b = blue();
    struct Case {
        const char* what;
        double x, y;
        unsigned code;
    } const cases[] = {
        {"white inside", 0.3127, 0.3290, 0},       {"beyond red vertex", 0.72, 0.27, 1},
        {"beyond green vertex", 0.28, 0.70, 2},    {"beyond blue vertex", 0.12, 0.02, 3},
        {"beyond green-blue edge", 0.15, 0.30, 4}, {"beyond red-blue edge", 0.40, 0.10, 5},
        {"beyond red-green edge", 0.50, 0.48, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAreaForChromaticity(chroma(c.x, c.y), r, g, b), c.code) << c.what;
}

TEST(GamutGeometry, EquidistantFromRedAndGreenGoesToRed)
{
    // Right triangle: red (0.6, 0.3), green (0.3, 0.6), blue (0.3, 0.3). A point
    // far out on the diagonal's perpendicular bisector, beyond the unit square
    // so it lies in no strip, is as far from red as from green.
    const colour r = chroma(0.5, 0.25), g = chroma(0.25, 0.5), b = chroma(0.25, 0.25);
    // Both squared distances are 1.5625 + 1 = 2.5625. The coordinates are exact in binary, so this
    // is a true tie and not a matter of rounding.
    const colour p = chroma(1.5, 1.5);
    EXPECT_EQ(GetAreaForChromaticity(p, r, g, b), 1u);
    // Beyond the far line of the red-green strip and nearer green: the green vertex.
    EXPECT_EQ(GetAreaForChromaticity(chroma(1.2, 1.6), r, g, b), 2u);
}

TEST(RecalcTargetxy, MovesTargetsIntoTheTriangle)
{
    const colour r = chroma(0.64, 0.33), g = chroma(0.30, 0.60), b = chroma(0.15, 0.06);

    colour inside = chroma(0.3127, 0.3290);
    // A non-zero Y going in shows that the result carries only the chromaticity: x and y come back
    // unchanged and Y comes back as 0.
    inside.Y = 50;
    const colour same = RecalcTargetxy(inside, r, g, b);
    EXPECT_EQ(same.x, 0.3127);
    EXPECT_EQ(same.y, 0.3290);
    EXPECT_EQ(same.Y, 0.0);

    const colour red = RecalcTargetxy(chroma(0.72, 0.27), r, g, b);
    EXPECT_EQ(red.x, 0.64);
    EXPECT_EQ(red.y, 0.33);

    // Beyond the red-green edge: the foot of the perpendicular on that edge.
    const colour t = chroma(0.50, 0.50);
    const colour foot = RecalcTargetxy(t, r, g, b);
    // The edge as a vector. A zero cross product puts the foot on the edge's line, and a zero dot
    // product makes its path from the target perpendicular.
    const double ex = g.x - r.x, ey = g.y - r.y;
    // On the edge ...
    EXPECT_NEAR((foot.x - r.x) * ey - (foot.y - r.y) * ex, 0.0, 1e-12);
    // ... and perpendicular to it from the target.
    EXPECT_NEAR((t.x - foot.x) * ex + (t.y - foot.y) * ey, 0.0, 1e-12);
    // The moved point counts as inside, so a second pass would leave it where it is.
    EXPECT_EQ(GetAreaForChromaticity(foot, r, g, b), 0u);
}

// These edges take the special branches for zero slope and infinite slope. The foot keeps the
// point's coordinate along the edge and takes the other from the edge.
TEST(CalcIntersectionOfNormalLine, HorizontalAndVerticalEdges)
{
    const APoint h = CalcIntersectionOfNormalLine({0, 0.2}, {1, 0.2}, {0.4, 0.9});
    EXPECT_DOUBLE_EQ(h.x, 0.4);
    EXPECT_DOUBLE_EQ(h.y, 0.2);
    const APoint v = CalcIntersectionOfNormalLine({0.3, 0}, {0.3, 1}, {0.8, 0.6});
    EXPECT_DOUBLE_EQ(v.x, 0.3);
    EXPECT_DOUBLE_EQ(v.y, 0.6);
}

class GamutStep : public ::testing::Test {
protected:
    static matrixtmp<double> identity()
    {
        const double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return matrixtmp<double>(v, 3, 3);
    }

    static std::vector<double> elements(const matrixtmp<double>& m)
    {
        // Filled with NaN so that a failed copy cannot pass for real elements in the comparisons
        // that follow.
        std::vector<double> v(9, NAN);
        EXPECT_TRUE(m.copyToArray(v.data(), 9));
        return v;
    }
};

// Measured and target are the same colour, so the error is 0 and the call must report success
// without touching the matrix.
TEST_F(GamutStep, WithinToleranceLeavesTheMatrix)
{
    matrixtmp<double> m = identity();
    EXPECT_TRUE(GamutCalibration(red(), red(), red(), green(), blue(), white(), 0.5, 0, &m));
    EXPECT_TRUE(m == identity());
}

// A row sum of 1 keeps equal inputs equal, so a neutral colour passes through the matrix
// unchanged. This must hold whichever column was corrected, hence the loop over all three.
TEST_F(GamutStep, RowsSumToOneAfterAStep)
{
    // The measured red carries some green; the target is the pure red.
    const colour measured = xyz(red().X + 0.05 * green().X, red().Y + 0.05 * green().Y, red().Z + 0.05 * green().Z);
    for (int column : {0, 1, 2}) {
        matrixtmp<double> m = identity();
        EXPECT_FALSE(GamutCalibration(red(), measured, red(), green(), blue(), white(), 0.1, column, &m));
        const std::vector<double> e = elements(m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(e[i * 3] + e[i * 3 + 1] + e[i * 3 + 2], 1.0, 1e-12) << column << " row " << i;
            for (int j = 0; j < 3; ++j)
                EXPECT_GE(e[i * 3 + j], 0.0);
        }
    }
}

// Element 3 is row 1, column 0. It starts at 0 in the identity and the excess green pushes it
// down, so the clamp must stop it at exactly 0. Dividing the row by its sum afterwards leaves a
// zero as it is.
TEST_F(GamutStep, NegativeElementIsHeldAtZero)
{
    // Too much green in the red: the green row of the red column would go below 0.
    const colour measured = xyz(red().X + 0.05 * green().X, red().Y + 0.05 * green().Y, red().Z + 0.05 * green().Z);
    matrixtmp<double> m = identity();
    EXPECT_FALSE(GamutCalibration(red(), measured, red(), green(), blue(), white(), 0.1, 0, &m));
    const std::vector<double> e = elements(m);
    EXPECT_EQ(e[3], 0.0);
}

// The second column is zero and stays so, which leaves the matrix without an inverse. The
// exception comes after the column was moved and there is no rollback, so a caller that catches it
// holds a changed matrix.
TEST_F(GamutStep, SingularUpdatedMatrixThrows)
{
    // A matrix whose red and green columns go to zero after the step.
    const double v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    matrixtmp<double> m(v, 3, 3);
    const colour measured = xyz(red().X * 1.5, red().Y * 1.5, red().Z * 1.5);
    try {
        GamutCalibration(red(), measured, red(), green(), blue(), white(), 0.1, 0, &m);
        ADD_FAILURE() << "no exception";
    } catch (const twerror_exception& e) {
        EXPECT_CODE(TWCode::kColourCalculation, e.code);
    }
    // The matrix holds the moved column (pushed below 0, so held at 0).
    const std::vector<double> e = elements(m);
    for (int i = 0; i < 9; ++i) {
        // Every third element belongs to column 0, the one being corrected; the others must be
        // untouched.
        if (i % 3 == 0) {
            EXPECT_GE(e[i], 0.0) << i;
            EXPECT_LT(e[i], 1e-12) << i;
        } else {
            EXPECT_EQ(e[i], v[i]) << i;
        }
    }
}

// Valid columns are 0 to 2. The measured green is far from the red target, so the call cannot end
// early as within tolerance, and it must throw before it changes the matrix.
TEST_F(GamutStep, BadColumnThrows)
{
    matrixtmp<double> m = identity();
    EXPECT_THROW(GamutCalibration(red(), green(), red(), green(), blue(), white(), 0.1, 3, &m), twerror_exception);
    EXPECT_TRUE(m == identity());
}

} // namespace
