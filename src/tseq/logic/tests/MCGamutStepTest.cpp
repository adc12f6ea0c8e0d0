/*
 * Checks the chromaticity geometry and the gamut adjustment step against a simulated panel. A
 * patch shown by the step passes through matrix 1 of the fake monitor control, a tone exponent and
 * three fixed primaries, and the XYZ comes back as the reading, so a matrix the step writes
 * changes what it measures next. The fixture records patches, readings and emulation matrix
 * writes. The geometry tests call the line, point and region functions directly, and the last test
 * calls the correction itself with chosen colours.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "FakeMonitorControl.h"
#include "FakeSensorControl.h"
#include "StepTestSupport.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/cal/MCAdjustGamut.h"
#include "logic/cal/MCLineEquation.h"
#include "logic/cal/MCPoint.h"

namespace {

using Logic::MCAdjustGamut;

// X, Y and Z stay zero, so the result is a chromaticity without luminance; callers that need XYZ
// set Y and convert.
colour xyColour(double x, double y)
{
    colour c{};
    c.x = x;
    c.y = y;
    return c;
}

// A panel whose primaries are mixed by the colour matrix, each channel's drive through its own tone.
struct MatrixPanel {
    FakeMonitorControl* dx = nullptr;
    PrimaryColours full{};
    double tone = 1.0;
    std::vector<std::string> patches;
    size_t measures = 0;

    // Row r of matrix 1 gives the drive of primary r. With the fixture's gains and tone 1, white
    // drives the primaries at 1, 0.95 and 0.9, so Y = 48 + 133 + 10.8 = 191.8.
    colour show(const colour& patch) const
    {
        const auto& m = dx->matrices[1];
        const double in[3] = {patch.red, patch.green, patch.blue};
        const colour* p[3] = {&full.red, &full.green, &full.blue};
        colour out{};
        for (int r = 0; r < 3; ++r) {
            // The clamp keeps a drive within the primary's full output and keeps pow from
            // returning NaN, which a negative base with an exponent such as 2.2 would cause.
            const double drive = std::clamp(m[r * 3] * in[0] + m[r * 3 + 1] * in[1] + m[r * 3 + 2] * in[2], 0.0, 1.0);
            const double f = std::pow(drive, tone);
            out.X += f * p[r]->X;
            out.Y += f * p[r]->Y;
            out.Z += f * p[r]->Z;
        }
        Colour_XYZ2xy(&out);
        return out;
    }
};

DxError matrixPatch(DxBool show, const char*, const char*, void*, const colour* patch, void* user)
{
    // Hide calls leave no entry, so the list holds the shown patches in order.
    if (show)
        static_cast<MatrixPanel*>(user)->patches.push_back(rgbOf(*patch));
    return 0;
}

DxError matrixMeasure(void*, colour patch, colour* result, void* user)
{
    auto* p = static_cast<MatrixPanel*>(user);
    ++p->measures;
    // The patch is evaluated at the moment of reading, so a matrix written after the patch went up
    // already counts.
    const colour c = p->show(patch);
    result->X = c.X;
    result->Y = c.Y;
    result->Z = c.Z;
    return 0;
}

// The primaries are given by x, y and luminance: X = x / y * Y and Z = (1 - x - y) / y * Y. Red
// with x 0.68, y 0.315 and Y 48 has an X of about 103.6. White is the sum of the three, with 48 +
// 140 + 12 = 200 for Y.
PrimaryColours widePanel()
{
    PrimaryColours p{};
    p.red = xyz(0.68 / 0.315 * 48.0, 48.0, (1 - 0.68 - 0.315) / 0.315 * 48.0);
    p.green = xyz(0.265 / 0.69 * 140.0, 140.0, (1 - 0.265 - 0.69) / 0.69 * 140.0);
    p.blue = xyz(0.15 / 0.06 * 12.0, 12.0, (1 - 0.15 - 0.06) / 0.06 * 12.0);
    p.white = xyz(p.red.X + p.green.X + p.blue.X, 200.0, p.red.Z + p.green.Z + p.blue.Z);
    for (colour* c : {&p.red, &p.green, &p.blue, &p.white})
        Colour_XYZ2xy(c);
    return p;
}

// Keeps the emulation matrix in memory and counts the writes, so a test can tell one final write
// from a write in each round.
class EmulationCalibrator : public StepCalibrator {
public:
    using StepCalibrator::StepCalibrator;
    matrixtmp<double> emulationMatrix() const override { return emulation; }
    void setEmulationMatrix(const matrixtmp<double>& m) override
    {
        emulation = m;
        ++emulationWrites;
    }
    matrixtmp<double> emulation = IdentityMatrix();
    int emulationWrites = 0;
};

class GamutStepTest : public ::testing::Test {
protected:
    GamutStepTest()
    {
        dx.matrices[1] = {1, 0, 0, 0, 0.95, 0, 0, 0, 0.9}; // the white step's gains
        panel.dx = &dx;
        panel.full = widePanel();
        c.setBaseCallback(matrixPatch, matrixMeasure, nullptr, &panel);
        // White is what the panel shows under the gains, not the sum of the full primaries. The
        // control, its matrix and the primaries must be set before this line because show reads
        // them.
        c.calibratedXYZ().white = panel.show(colour_with(1, 1, 1));
        c.target().gamut.gamut = MCGamut{xyColour(0.64, 0.33), xyColour(0.30, 0.60), xyColour(0.15, 0.06)};
    }
    static colour colour_with(double r, double g, double b)
    {
        colour c{};
        c.red = r;
        c.green = g;
        c.blue = b;
        return c;
    }
    // Counts journal entries that begin with the prefix: rfind from position 0 can match only at
    // the start, and the bool adds 0 or 1.
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& e : dx.journal)
            n += e.rfind(prefix, 0) == 0;
        return n;
    }

    // Declaration order matters: the scopes are built after the fakes they point to and destroyed
    // before them.
    FakeMonitorControl dx;
    ScopedMonitorControl dxScope{&dx};
    FakeSensorControl md;
    ScopedSensorControl mdScope{&md};
    MatrixPanel panel;
    EmulationCalibrator c;
};

TEST(GamutGeometryTest, LinesPointsAndPolygons)
{
    // Lines are held as a*x + b*y + c = 0. A vertical one has no slope, so it takes a = 1, b = 0
    // and c = -x, here -0.3.
    const MCLineEquation vertical = MCLineEquation::fromPoints(MCPoint(0.3, 0.1), MCPoint(0.3, 0.7));
    EXPECT_EQ(vertical.a, 1.0);
    EXPECT_EQ(vertical.b, 0.0);
    EXPECT_DOUBLE_EQ(vertical.c, -0.3);
    const MCLineEquation rising = MCLineEquation::fromPoints(MCPoint(0.0, 0.0), MCPoint(1.0, 2.0));
    EXPECT_DOUBLE_EQ(rising.a, -2.0);
    EXPECT_DOUBLE_EQ(rising.b, 1.0);
    EXPECT_DOUBLE_EQ(rising.c, 0.0);
    // The normal is 0.5x + y - 2.5 = 0, which meets y = 2x in (1, 2) again.
    const MCLineEquation normal = rising.normalLineAtPoint(MCPoint(1.0, 2.0));
    EXPECT_DOUBLE_EQ(normal.a, 0.5); // slope -1/2
    const MCLineEquation horizontal(0.0, 1.0, -0.4);
    const MCLineEquation up = horizontal.normalLineAtPoint(MCPoint(0.2, 0.4));
    EXPECT_EQ(up.b, 0.0);
    EXPECT_DOUBLE_EQ(up.c, -0.2);

    MCPoint p;
    ASSERT_TRUE(MCLineEquation::twoLineIntersection(rising, normal, &p));
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    ASSERT_TRUE(MCLineEquation::twoLineIntersection(vertical, horizontal, &p));
    EXPECT_DOUBLE_EQ(p.x, 0.3);
    EXPECT_DOUBLE_EQ(p.y, 0.4);
    ASSERT_TRUE(MCLineEquation::twoLineIntersection(horizontal, vertical, &p));
    EXPECT_DOUBLE_EQ(p.y, 0.4);
    // x = 0.3 and x = 0.2 are parallel, so there is no point to return.
    EXPECT_FALSE(MCLineEquation::twoLineIntersection(vertical, up, &p));

    // At x = 0.5 the line is at 1.0: a point at 0.2 lies below it and gives -1, one at 1.7 lies
    // above it and gives 1.
    EXPECT_EQ(MCComparePointAndLineEquation(MCPoint(0.5, 1.0), rising), 0);
    EXPECT_EQ(MCComparePointAndLineEquation(MCPoint(0.5, 0.2), rising), -1);
    EXPECT_EQ(MCComparePointAndLineEquation(MCPoint(0.5, 1.7), rising), 1);

    const std::vector<MCPoint> triangle = {MCPoint(0.64, 0.33), MCPoint(0.30, 0.60), MCPoint(0.15, 0.06)};
    EXPECT_TRUE(MCPoint(0.3127, 0.329).isInPolygon(triangle));
    EXPECT_FALSE(MCPoint(0.7, 0.7).isInPolygon(triangle));
    // Two points enclose no area, so nothing counts as inside.
    EXPECT_FALSE(MCPoint(0.3127, 0.329).isInPolygon({MCPoint(0, 0), MCPoint(1, 1)}));
    EXPECT_DOUBLE_EQ(MCPoint(0, 0).distance(MCPoint(3, 4)), 5.0);
    EXPECT_DOUBLE_EQ(MCPoint(0, 0).distance2(MCPoint(3, 4)), 25.0);
    EXPECT_DOUBLE_EQ(MCPoint(0.2, 0.3).toColour().y, 0.3);
}

TEST(GamutGeometryTest, RegionsAroundTheMeasuredTriangle)
{
    const colour r = xyColour(0.64, 0.33), g = xyColour(0.30, 0.60), b = xyColour(0.15, 0.06);
    // Region 0 is inside, 1 to 3 lie beyond the red, green and blue corners, and 4 to 6 beyond the
    // green-blue, blue-red and red-green edges.
    const struct {
        double x, y;
        int region;
    } cases[] = {
        {0.3127, 0.329, 0}, {0.75, 0.25, 1}, {0.25, 0.75, 2}, {0.14, 0.02, 3},
        {0.15, 0.40, 4},    {0.40, 0.10, 5}, {0.50, 0.50, 6},
    };
    for (const auto& k : cases)
        EXPECT_EQ(MCAdjustGamut::areaForChromaticity(xyColour(k.x, k.y), r, g, b), k.region) << k.x << " " << k.y;
    // A tie between the red and green corners goes to red.
    const colour r2 = xyColour(0.6, 0.3), g2 = xyColour(0.3, 0.6);
    // Both corners are 2.4 away along one axis and 2.7 along the other.
    EXPECT_EQ(MCAdjustGamut::areaForChromaticity(xyColour(3.0, 3.0), r2, g2, b), 1);

    // Beyond an edge: the foot of the perpendicular; beyond a corner: the corner.
    const colour moved = MCAdjustGamut::recalcTargetPoint(xyColour(0.5, 0.5), r, g, b);
    const MCLineEquation edge = MCLineEquation::fromPoints(MCPoint(r), MCPoint(g));
    EXPECT_EQ(MCComparePointAndLineEquation(MCPoint(moved), edge), 0);
    // The product of shift and edge direction is zero when they are perpendicular; together with
    // the check above this makes the point the foot, about (0.471, 0.464).
    EXPECT_NEAR((0.5 - moved.x) * (g.x - r.x) + (0.5 - moved.y) * (g.y - r.y), 0.0, 1e-12);
    const colour corner = MCAdjustGamut::recalcTargetPoint(xyColour(0.14, 0.02), r, g, b);
    EXPECT_DOUBLE_EQ(corner.x, 0.15);
    EXPECT_DOUBLE_EQ(corner.y, 0.06);
    const colour inside = MCAdjustGamut::recalcTargetPoint(xyColour(0.33, 0.33), r, g, b);
    EXPECT_DOUBLE_EQ(inside.x, 0.33);
}

TEST_F(GamutStepTest, ANativeTargetLeavesTheMatrixAlone)
{
    c.target().gamut.gamut.green.x = 0.0;
    // Twice the identity as a start value makes the reset visible; starting from the identity, a
    // step that did nothing would pass too.
    c.emulation = matrixtmp<double>(std::array<double, 9>{2, 0, 0, 0, 2, 0, 0, 0, 2}.data(), 3, 3);
    Logic::MCAdjustGamut step;
    ASSERT_EQ(runStep(c, step), 0);
    EXPECT_TRUE(c.emulation == IdentityMatrix());
    EXPECT_TRUE(panel.patches.empty());
    EXPECT_EQ(count("setColorMatrix"), 0u);
}

TEST_F(GamutStepTest, ClippingOnComputesTheCorrectionOnce)
{
    c.target().gamut.clipping = true;
    Logic::MCAdjustGamut step;
    ASSERT_EQ(runStep(c, step), 0);
    // With clipping on, a primary is shown once and not shown again to verify the result.
    EXPECT_EQ(panel.patches, (std::vector<std::string>{"1 0 0", "0 1 0", "0 0 1"}));
    EXPECT_EQ(count("setColorMatrix 1"), 1u);
    EXPECT_EQ(c.emulationWrites, 1);
    // On a linear panel the primaries now sit on the target and the white stays.
    const MCGamut& t = c.target().gamut.gamut;
    const colour* targets[3] = {&t.red, &t.green, &t.blue};
    for (int i = 0; i < 3; ++i) {
        const colour m = panel.show(colour_with(i == 0, i == 1, i == 2));
        EXPECT_NEAR(m.x, targets[i]->x, 1e-6) << i;
        EXPECT_NEAR(m.y, targets[i]->y, 1e-6) << i;
    }
    const colour white = panel.show(colour_with(1, 1, 1));
    EXPECT_NEAR(white.x, c.calibratedXYZ().white.x, 1e-6);
}

TEST_F(GamutStepTest, ClippingOffMeasuresEachPrimaryOnANonlinearPanel)
{
    // With this exponent a small matrix entry gives far less light than a linear solution expects:
    // 0.1 yields about 0.006. A single computed correction therefore misses, and rounds of
    // measuring are needed.
    panel.tone = 2.2;
    c.target().gamut.gamut.red = xyColour(0.75, 0.25); // beyond the panel's red: the corner is aimed at
    Logic::MCAdjustGamut step;
    ASSERT_EQ(runStep(c, step), 0);
    // Three first readings and one more per primary would make six, so a higher count means that
    // some primary was read again in its rounds.
    EXPECT_GT(panel.measures, 3u + 3u);
    EXPECT_EQ(c.emulationWrites, 1);
    const PrimaryColours& cal = c.calibratedXYZ();
    const MCGamut& t = c.target().gamut.gamut;
    const colour* targets[3] = {&t.red, &t.green, &t.blue};
    for (int i = 0; i < 3; ++i) {
        const colour m = panel.show(colour_with(i == 0, i == 1, i == 2));
        // The expected aim is the target moved into the calibrated gamut. It takes over the
        // measured luminance, so Delta E judges the chromaticity and not the brightness.
        colour aim = MCAdjustGamut::recalcTargetPoint(*targets[i], cal.red, cal.green, cal.blue);
        aim.Y = m.Y;
        Colour_Yxy2XZ(&aim);
        EXPECT_LT(std::fabs(CIEDeltaE(aim, m)), 1.0) << i;
    }
    // Patches: the three measured, then each primary once for its rounds.
    EXPECT_EQ(std::vector<std::string>(panel.patches.end() - 3, panel.patches.end()),
              (std::vector<std::string>{"1 0 0", "0 1 0", "0 0 1"}));
    // The written matrix is the gains times the correction.
    const auto& m = dx.matrices[1];
    double e[9] = {};
    c.emulation.copyToArray(e, 9);
    // Entry 1 is in row 0 and entry 3 in row 1, so they carry the gains 1.0 and 0.95: the gains
    // scale whole rows, which means they act after the correction.
    EXPECT_NEAR(m[1], 1.0 * e[1], 1e-12);
    EXPECT_NEAR(m[3], 0.95 * e[3], 1e-12);
}

TEST_F(GamutStepTest, CorrectionsStayNonNegativeAndKeepTheWhite)
{
    Logic::MCAdjustGamut step;
    PrimaryColours cal = widePanel();
    matrixtmp<double> E = IdentityMatrix();
    // Aim the red far towards green: the blue entry of the red column would go negative.
    colour measured = cal.red;
    colour aim = xyColour(0.5, 0.45);
    // Y must be set before the conversion, which derives X and Z from it; the aim then differs
    // from the reading in chromaticity only.
    aim.Y = measured.Y;
    Colour_Yxy2XZ(&aim);
    // E is updated in place even though the call answers false.
    EXPECT_FALSE(step.adjustGamut(&c, aim, measured, cal, 0, &E));
    double e[9] = {};
    E.copyToArray(e, 9);
    for (double v : e)
        EXPECT_GE(v, 0.0);
    // White keeps its drives when each row sums to 1, so whatever a correction adds to one entry
    // of a row has to be taken from the others.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(e[r * 3] + e[r * 3 + 1] + e[r * 3 + 2], 1.0, 1e-12) << r; // (1,1,1) maps to itself

    // A correction that empties a column has no inverse.
    colour none = xyColour(0.3, 0.3);
    // The aim has no light at all while the reading below is 50 times the red primary, an extreme
    // that leaves no invertible matrix.
    none.X = none.Y = none.Z = 0.0;
    matrixtmp<double> F = IdentityMatrix();
    colour bright = cal.red;
    bright.X *= 50;
    bright.Y *= 50;
    bright.Z *= 50;
    // The code inside the exception is checked as well, which EXPECT_THROW alone would not do.
    try {
        step.adjustGamut(&c, none, bright, cal, 0, &F);
        ADD_FAILURE() << "no throw";
    } catch (const dxerror_exception& ex) {
        EXPECT_EQ(MCErrorCode(ex), MCCode::NoColourMatrix);
    }
}

} // namespace
