// One source for the chromaticity-plane geometry behind RecalcTargetxy. Built as it
// stands for the procs plug-in (global namespace); the profile library compiles it
// again with COLOUR_UTILS_NAMESPACE defined to its namespace (tw).
#include <algorithm>
#include <cstdint>

#include "huecalc/ColourRecords.h"

#ifdef COLOUR_UTILS_NAMESPACE
namespace COLOUR_UTILS_NAMESPACE {
#include "chromaticity_geometry_functions.inc"
#else
#include "chromaticity_geometry.h"
#endif

namespace {

APoint xy(const colour& c) { return {c.x, c.y}; }

double squaredDistance(APoint p, APoint q)
{
    const double dx = p.x - q.x;
    const double dy = p.y - q.y;
    return dx * dx + dy * dy;
}

} // namespace

// Lines are held as a*x + b*y + c = 0, with b = 1, or a = 1 and b = 0 for a vertical. (0, 1) and
// (2, 5) give slope 2, so a = -2 and c = -(5 - 4) = -1. Two equal points also take the vertical
// branch, so nothing divides by zero.
AStraightLine CalcStraightLinePassesByTwoPoints(APoint p1, APoint p2)
{
    if (p2.x - p1.x == 0)
        return {1.0, 0.0, -p2.x};
    const double s = (p2.y - p1.y) / (p2.x - p1.x);
    AStraightLine l{-s, 1.0, 0.0};
    l.c = -(l.b * p2.y + l.a * p2.x);
    return l;
}

// Turns slope -a/b into b/a and fits c so that the line passes through p. A horizontal l has a =
// 0, which would be the divisor, so its vertical perpendicular is returned first.
AStraightLine CalcNormalLineFromPointToLine(APoint p, AStraightLine l)
{
    if (l.a == 0)
        return {1.0, 0.0, -p.x};
    AStraightLine n{-(l.b / l.a), 1.0, 0.0};
    n.c = -(n.b * p.y + n.a * p.x);
    return n;
}

int ComparePointAndExpression(APoint p, AStraightLine l)
{
    if (l.b == 0) {
        const double xl = -l.c / l.a;
        return p.x > xl ? 1 : (p.x < xl ? 2 : 0);
    }
    const double yl = -(l.a / l.b) * p.x - l.c / l.b;
    if (p.y > yl)
        return 1;
    if (p.y < yl)
        return 2;
    return 0;
}

// Returns false without writing to out when the lines are parallel, so a caller that ignores the
// result keeps its initial point.
bool GetIntersectionOfTwoLines(AStraightLine l1, AStraightLine l2, APoint* out)
{
    const double b1 = l1.b;
    const double b2 = l2.b;
    if (b1 == 0 && b2 == 0)
        return false;
    APoint p;
    if (b1 == 0) {
        p.x = -l1.c / l1.a;
        p.y = (l2.a / b2) * (l1.c / l1.a) - l2.c / b2;
    } else if (b2 == 0) {
        p.x = -l2.c / l2.a;
        p.y = (l1.a / b1) * (l2.c / l2.a) - l1.c / b1;
    } else {
        const double slopes = l1.a / b1 - l2.a / b2;
        // Parallel lines meet nowhere.
        if (slopes == 0)
            return false;
        p.x = (l2.c / b2 - l1.c / b1) / slopes;
        p.y = -(l1.c / b1) - p.x * (l1.a / b1);
    }
    *out = p;
    return true;
}

// Builds the strip outside edge ab: bounded by the perpendiculars at a and b, and closed by a
// parallel to ab through a corner of the unit square. c is the triangle's third vertex and only
// tells which side is inside.
APolygon CalcPolygonOutOfGamut(APoint a, APoint b, APoint c)
{
    const AStraightLine ab = CalcStraightLinePassesByTwoPoints(a, b);
    const AStraightLine perpA = CalcNormalLineFromPointToLine(a, ab);
    const AStraightLine perpB = CalcNormalLineFromPointToLine(b, ab);

    // The corner of the unit square on the far side of ab from c.
    APoint k;
    if (ab.b == 0) {
        k = {1.0, 1.0};
    } else {
        const double m = -ab.a / ab.b;
        const double yab = -(ab.a * c.x + ab.c) / ab.b;
        // A falling edge faces (1,1) or (0,0), any other (1,0) or (0,1). For edge (0.2, 0.2)-(0.6,
        // 0.2) with c at (0.4, 0.5), m is 0 and c lies above, so k = (1, 0) and the strip ends at
        // y = 0.
        if (m < 0)
            k = c.y <= yab ? APoint{1.0, 1.0} : APoint{0.0, 0.0};
        else
            k = c.y > yab ? APoint{1.0, 0.0} : APoint{0.0, 1.0};
    }
    // Parallel to ab through k: the perpendicular of a perpendicular.
    const AStraightLine far = CalcNormalLineFromPointToLine(k, perpA);

    APoint p1{0.0, 0.0};
    APoint p2{0.0, 0.0};
    GetIntersectionOfTwoLines(far, perpA, &p1);
    GetIntersectionOfTwoLines(far, perpB, &p2);

    // The order p1, a, b, p2 walks round the strip; swapping the outer points would make the ring
    // cross itself.
    APolygon poly{};
    poly.count = 4;
    poly.points[0] = p1;
    poly.points[1] = a;
    poly.points[2] = b;
    poly.points[3] = p2;
    return poly;
}

// Winding-number test along a ray from p towards larger x. Either ring direction works, because
// any non-zero sum means inside.
bool IsInPolygon(APoint p, APolygon poly)
{
    // The ring holds at most 256 points whatever count says.
    const int32_t n = std::min<int32_t>(poly.count, 256);
    // Returning here also keeps n from being zero in the modulo that closes the ring.
    if (n <= 0)
        return false;
    int winding = 0;
    for (int32_t i = 0; i < n; ++i) {
        const APoint& p0 = poly.points[i];
        const APoint& p1 = poly.points[(i + 1) % n];
        // A vertex level with p counts as upper, so a ray through it is not counted twice.
        // Horizontal edges are skipped, which keeps p1.y - p0.y non-zero in the division below.
        const bool up0 = p0.y >= p.y;
        const bool up1 = p1.y >= p.y;
        if (up0 == up1)
            continue;
        bool counts;
        if (p0.x >= p.x && p1.x >= p.x)
            counts = true;
        else if (p0.x < p.x && p1.x < p.x)
            counts = false;
        else
            counts = (p.y - p0.y) * (p1.x - p0.x) / (p1.y - p0.y) + p0.x >= p.x;
        if (counts)
            winding += up1 ? 1 : -1;
    }
    return winding != 0;
}

// Returns 0 inside the triangle, 4 to 6 for the strip beyond an edge, and 1 to 3 for the nearest
// vertex. The triangle must be tested first and the vertices last, as they take whatever no strip
// holds.
unsigned GetAreaForChromaticity(colour point, colour red, colour green, colour blue)
{
    const APoint p = xy(point);
    const APoint r = xy(red);
    const APoint g = xy(green);
    const APoint b = xy(blue);

    APolygon triangle{};
    triangle.count = 3;
    triangle.points[0] = r;
    triangle.points[1] = g;
    triangle.points[2] = b;
    if (IsInPolygon(p, triangle))
        return 0;
    if (IsInPolygon(p, CalcPolygonOutOfGamut(g, b, r)))
        return 4;
    if (IsInPolygon(p, CalcPolygonOutOfGamut(r, b, g)))
        return 5;
    if (IsInPolygon(p, CalcPolygonOutOfGamut(r, g, b)))
        return 6;

    // Squared distances order the same as distances. The <= comparisons settle ties in favour of
    // red, then green.
    const double dR = squaredDistance(p, r);
    const double dG = squaredDistance(p, g);
    const double dB = squaredDistance(p, b);
    if (dR <= dG && dR <= dB)
        return 1;
    if (dG <= dR && dG <= dB)
        return 2;
    return 3;
}

APoint CalcIntersectionOfNormalLine(APoint a, APoint b, APoint p)
{
    const AStraightLine ab = CalcStraightLinePassesByTwoPoints(a, b);
    const AStraightLine normal = CalcNormalLineFromPointToLine(p, ab);
    APoint out{0.0, 0.0};
    GetIntersectionOfTwoLines(ab, normal, &out);
    return out;
}

// Moves a target outside the triangle to its nearest vertex or to the foot of its perpendicular on
// an edge. The edges in cases 4 to 6 must match the strips in GetAreaForChromaticity. Only x and y
// are filled in; the other fields of the result stay zero.
colour RecalcTargetxy(colour target, colour red, colour green, colour blue)
{
    colour result{};
    APoint p = xy(target);
    switch (GetAreaForChromaticity(target, red, green, blue)) {
    case 1: p = xy(red); break;
    case 2: p = xy(green); break;
    case 3: p = xy(blue); break;
    case 4: p = CalcIntersectionOfNormalLine(xy(green), xy(blue), p); break;
    case 5: p = CalcIntersectionOfNormalLine(xy(red), xy(blue), p); break;
    case 6: p = CalcIntersectionOfNormalLine(xy(red), xy(green), p); break;
    default: break;
    }
    result.x = p.x;
    result.y = p.y;
    return result;
}

#ifdef COLOUR_UTILS_NAMESPACE
} // namespace COLOUR_UTILS_NAMESPACE
#endif
