// A straight line a x + b y + c = 0 of the chromaticity plane (b = 1, or a = 1 and b = 0 when vertical).
#pragma once

#include "logic/cal/MCPoint.h"

class MCLineEquation {
public:
    static constexpr double kEpsilon = 2.220446049250313e-16;

    MCLineEquation() = default;
    MCLineEquation(double a, double b, double c) : a(a), b(b), c(c) {}

    static MCLineEquation fromPoints(const MCPoint& p1, const MCPoint& p2);
    // The perpendicular through p.
    MCLineEquation normalLineAtPoint(const MCPoint& p) const;
    // False for two vertical lines.
    static bool twoLineIntersection(const MCLineEquation& l1, const MCLineEquation& l2, MCPoint* out);

    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

// 0 when p lies on the line (within epsilon), -1 below it, 1 above.
int MCComparePointAndLineEquation(const MCPoint& p, const MCLineEquation& l);
