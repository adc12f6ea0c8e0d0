/*
 * Builds lines from points, derives perpendiculars and intersects or compares them, handling
 * vertical lines apart because they have no slope to divide by.
 */
#include "logic/cal/MCLineEquation.h"

#include <cmath>

MCLineEquation MCLineEquation::fromPoints(const MCPoint& p1, const MCPoint& p2)
{
    if (std::fabs(p2.x - p1.x) <= kEpsilon)
        return MCLineEquation(1.0, 0.0, -p2.x);
    // With b = 1, a is the negated slope: (0, 1) and (1, 3) give a = -2 and c = -1, which is y =
    // 2x + 1.
    const double a = -(p2.y - p1.y) / (p2.x - p1.x);
    return MCLineEquation(a, 1.0, -(p2.y + a * p2.x));
}

MCLineEquation MCLineEquation::normalLineAtPoint(const MCPoint& p) const
{
    // A horizontal line has a = 0, so its perpendicular is vertical and the division below must be
    // skipped.
    if (std::fabs(a) <= kEpsilon)
        return MCLineEquation(1.0, 0.0, -p.x);
    const double an = -b / a;
    return MCLineEquation(an, 1.0, -(p.y + an * p.x));
}

bool MCLineEquation::twoLineIntersection(const MCLineEquation& l1, const MCLineEquation& l2, MCPoint* out)
{
    const bool v1 = std::fabs(l1.b) <= kEpsilon, v2 = std::fabs(l2.b) <= kEpsilon;
    if (v1 && v2)
        return false;
    // The vertical line fixes x, and the other line's equation then gives y.
    if (v1) {
        out->x = -l1.c / l1.a;
        out->y = -(l2.a * out->x + l2.c) / l2.b;
        return true;
    }
    if (v2) {
        out->x = -l2.c / l2.a;
        out->y = -(l1.a * out->x + l1.c) / l1.b;
        return true;
    }
    const double m1 = l1.a / l1.b, m2 = l2.a / l2.b;
    out->x = (l2.c / l2.b - l1.c / l1.b) / (m1 - m2);
    out->y = -l1.c / l1.b - m1 * out->x;
    return true;
}

int MCComparePointAndLineEquation(const MCPoint& p, const MCLineEquation& l)
{
    const double ly = -(l.a * p.x + l.c) / l.b;
    if (std::fabs(p.y - ly) <= MCLineEquation::kEpsilon)
        return 0;
    return p.y < ly ? -1 : 1;
}
