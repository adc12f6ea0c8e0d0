/*
 * Fits the monitor's primaries to a target gamut through a 3x3 correction E, written to the
 * monitor multiplied onto the colour matrix it already had and kept in the calibrator as the
 * emulation matrix. With clipping, E is computed in one go from the measured primaries. Without
 * it, each target primary is first moved into the measured triangle and then approached in a
 * measuring loop. Both ways keep each row of E adding up to 1, so that equal red, green and blue
 * stay equal.
 */
#include "logic/cal/MCAdjustGamut.h"

#include <algorithm>
#include <cmath>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/cal/MCLineEquation.h"
#include "tseq/MCResultCodes.h"
#include "twbase/twerror_exception.h"

namespace Logic {

namespace {

// Row-major values for access by element; products and inverses go through matrixtmp.
struct M3 {
    double v[9] = {};
    double& at(int r, int c) { return v[r * 3 + c]; }
};

M3 values(const matrixtmp<double>& m)
{
    M3 out;
    m.copyToArray(out.v, 9);
    return out;
}

matrixtmp<double> matrix(const M3& m) { return matrixtmp<double>(m.v, 3, 3); }

// The inverse; a singular matrix is no usable correction.
matrixtmp<double> inverse(const matrixtmp<double>& m)
{
    try {
        return ~m;
    } catch (const twerror_exception&) {
        MCThrow(MCCode::NoColourMatrix);
    }
}

// Columns scaled so that the columns add up to w: M diag(M^-1 w).
matrixtmp<double> normalised(const M3& columns, const double w[3])
{
    // After the scaling, equal full amounts of the three columns add up to w, so both matrices
    // built this way share the same white.
    const matrixtmp<double> m = matrix(columns);
    double s[3] = {};
    (inverse(m) * matrixtmp<double>(w, 3, 1)).copyToArray(s, 3);
    M3 out = columns;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.at(r, c) *= s[c];
    return matrix(out);
}

} // namespace

void MCAdjustGamut::doExec(MCCalibrator* c)
{
    // A native gamut needs no correction: nothing is measured and the monitor's matrix is not
    // written.
    if (c->target().gamut.isNative()) {
        c->setEmulationMatrix(IdentityMatrix());
        return;
    }
    PrimaryColours& calibrated = c->calibratedXYZ();
    // White is not measured here, so the clipping path relies on the white already held in
    // calibratedXYZ.
    MCSensorMeasurePrimaryColors(c, &calibrated.red, &calibrated.green, &calibrated.blue, nullptr, nullptr, true);
    if (c->target().gamut.clipping)
        adjustGamutWithClippingOn(c);
    else
        adjustGamutWithClippingOff(c);
}

void MCAdjustGamut::adjustGamutWithClippingOn(MCCalibrator* c)
{
    const PrimaryColours& p = c->calibratedXYZ();
    // White scaled to a luminance of 1, which leaves only its chromaticity to matter.
    const double w[3] = {p.white.X / p.white.Y, 1.0, p.white.Z / p.white.Y};
    M3 measured;
    const colour* primaries[3] = {&p.red, &p.green, &p.blue};
    for (int i = 0; i < 3; ++i) {
        measured.at(0, i) = primaries[i]->X;
        measured.at(1, i) = primaries[i]->Y;
        measured.at(2, i) = primaries[i]->Z;
    }
    const MCGamut& g = c->target().gamut.gamut;
    const colour* targets[3] = {&g.red, &g.green, &g.blue};
    M3 target;
    for (int i = 0; i < 3; ++i) {
        target.at(0, i) = targets[i]->x;
        target.at(1, i) = targets[i]->y;
        // With z = 1 - x - y the column has the right direction but an arbitrary length;
        // normalised() sets the length.
        target.at(2, i) = 1.0 - targets[i]->x - targets[i]->y;
    }
    // The target matrix turns RGB into the wanted XYZ and the inverse turns that into the
    // monitor's own RGB. Since both map (1, 1, 1) to w, E maps (1, 1, 1) to itself.
    const matrixtmp<double> E = inverse(normalised(measured, w)) * normalised(target, w);
    const matrixtmp<double> G = MCGetColorMatrix(c->serial(), c->product());
    c->setEmulationMatrix(E);
    MCSetColorMatrix(c->serial(), c->product(), G * E);
    c->checkCancel();
}

void MCAdjustGamut::adjustGamutWithClippingOff(MCCalibrator* c)
{
    const double patches[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    matrixtmp<double> E = IdentityMatrix();
    // Read once, before the first write. Reading it again inside the loop would return a matrix
    // that already contains E and apply the correction twice.
    const matrixtmp<double> G = MCGetColorMatrix(c->serial(), c->product());
    const MCGamut& g = c->target().gamut.gamut;
    const colour* targets[3] = {&g.red, &g.green, &g.blue};
    for (unsigned i = 0; i < 3; ++i) {
        MCShowPatch(c, patches[i][0], patches[i][1], patches[i][2]);
        const PrimaryColours& cal = c->calibratedXYZ();
        // The aim is fixed once per primary, from the primaries measured before the loop, and does
        // not drift with the readings.
        const colour point = recalcTargetPoint(*targets[i], cal.red, cal.green, cal.blue);
        for (int round = 0; round < 10; ++round) {
            colour measured{};
            c->measureOrThrow(&measured, 1);
            colour aim = point;
            // The aim takes the luminance just measured, so only the chromaticity is corrected.
            aim.Y = measured.Y;
            Colour_Yxy2XZ(&aim);
            // E is unchanged when this succeeds, so the matrix in the monitor is the one just
            // measured. After ten rounds without success the last E is kept and the next primary
            // starts from it.
            if (adjustGamut(c, aim, measured, c->calibratedXYZ(), i, &E))
                break;
            MCSetColorMatrix(c->serial(), c->product(), G * E);
            c->checkCancel();
        }
    }
    c->setEmulationMatrix(E);
}

bool MCAdjustGamut::adjustGamut(MCCalibrator* c, const colour& target, const colour& measured,
                                const PrimaryColours& calibrated, unsigned index, matrixtmp<double>* E) const
{
    if (c->checkGamutPrecision(MCCalibrator::kPrecisionGamut + index, target, measured))
        return true;
    const double d[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    double delta[3] = {};
    (MCXYZtoRGBMatrix(calibrated) * matrixtmp<double>(d, 3, 1)).copyToArray(delta, 3);
    M3 e = values(*E);
    // Column index holds the mix shown for this primary. It takes 0.7 of the error and is held at
    // 0 or more: 0.05 with an error of 0.1 becomes 0.12, while 0.02 with an error of -0.1 becomes
    // 0.
    for (int r = 0; r < 3; ++r)
        e.at(r, static_cast<int>(index)) = std::max(0.0, e.at(r, static_cast<int>(index)) + 0.7 * delta[r]);
    // A singular correction has no inverse (the matrix template refuses it rather than answering itself).
    const double ones[3] = {1.0, 1.0, 1.0};
    // Solving E k = (1, 1, 1) and scaling the columns by k makes each row add up to 1 again.
    // Scaling a whole column changes a primary's strength but not its mix. If the identity's first
    // column becomes (1, 0.1, 0), k is (1, 0.9, 1) and the second row reads 0.1, 0.9, 0.
    double k[3] = {};
    (inverse(matrix(e)) * matrixtmp<double>(ones, 3, 1)).copyToArray(k, 3);
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            e.at(r, col) *= k[col];
    *E = matrix(e);
    return false;
}

colour MCAdjustGamut::recalcTargetPoint(const colour& target, const colour& red, const colour& green,
                                        const colour& blue)
{
    const MCPoint t(target), r(red), g(green), b(blue);
    MCPoint p = t;
    // A target inside the triangle is kept. Beyond a corner it moves to that corner, and beside an
    // edge to the foot of the perpendicular on that edge. The caller sets the luminance of the
    // result.
    switch (areaForChromaticity(target, red, green, blue)) {
    case 1: p = r; break;
    case 2: p = g; break;
    case 3: p = b; break;
    case 4: p = normalLineIntersection(g, b, t); break;
    case 5: p = normalLineIntersection(b, r, t); break;
    case 6: p = normalLineIntersection(r, g, t); break;
    default: break;
    }
    return p.toColour();
}

// Answers 0 inside the triangle, 4, 5 or 6 beside the edge opposite red, green or blue, and 1, 2
// or 3 for the nearest corner. The order counts: corners are only compared once the triangle and
// the three strips are ruled out. Equal distances go to red before green before blue.
int MCAdjustGamut::areaForChromaticity(const colour& target, const colour& red, const colour& green, const colour& blue)
{
    const MCPoint t(target), r(red), g(green), b(blue);
    if (t.isInPolygon({r, g, b}))
        return 0;
    if (t.isInPolygon(polygonOutOfGamut(g, b, r)))
        return 4;
    if (t.isInPolygon(polygonOutOfGamut(r, b, g)))
        return 5;
    if (t.isInPolygon(polygonOutOfGamut(r, g, b)))
        return 6;
    const double dr = t.distance2(r), dg = t.distance2(g), db = t.distance2(b);
    if (dr <= dg && dr <= db)
        return 1;
    if (dg <= dr && dg <= db)
        return 2;
    return 3;
}

MCPoint MCAdjustGamut::normalLineIntersection(const MCPoint& p1, const MCPoint& p2, const MCPoint& q)
{
    const MCLineEquation l = MCLineEquation::fromPoints(p1, p2);
    const MCLineEquation n = l.normalLineAtPoint(q);
    MCPoint out;
    // Without an intersection a default point is answered.
    if (!MCLineEquation::twoLineIntersection(l, n, &out))
        return MCPoint();
    return out;
}

// Builds the strip outside the edge a-b, on the side away from c: bounded by the edge, the
// perpendiculars through a and b, and a far line parallel to the edge.
std::vector<MCPoint> MCAdjustGamut::polygonOutOfGamut(const MCPoint& a, const MCPoint& b, const MCPoint& c)
{
    const MCLineEquation l = MCLineEquation::fromPoints(a, b);
    const MCLineEquation na = l.normalLineAtPoint(a);
    const MCLineEquation nb = l.normalLineAtPoint(b);
    // The edge's y at c's x; comparing it with c.y tells on which side of the edge the triangle
    // lies.
    const double ly = -(l.a * c.x + l.c) / l.b;
    const bool above = ly <= c.y && c.y - ly > MCLineEquation::kEpsilon;
    const bool rising = l.a / l.b < 0.0;
    // The far line runs through the corner of the unit square that lies furthest out on the free
    // side. For red (0.64, 0.33), green (0.30, 0.60) and blue (0.15, 0.06) the edge falls and
    // passes 0.72 above blue's x, so blue is below it and the corner is (1, 1).
    const MCPoint corner = above ? (rising ? MCPoint(1, 0) : MCPoint(0, 0)) : (rising ? MCPoint(0, 1) : MCPoint(1, 1));
    // A perpendicular to na is parallel to the edge itself.
    const MCLineEquation far = na.normalLineAtPoint(corner);
    MCPoint fa, fb;
    MCLineEquation::twoLineIntersection(far, na, &fa);
    MCLineEquation::twoLineIntersection(far, nb, &fb);
    // The order walks round the outline, so its sides do not cross.
    return {fa, a, b, fb};
}

} // namespace Logic
