// A point of the chromaticity plane, for the gamut step's geometry.
#pragma once

#include <vector>

#include "huecalc/ColourRecords.h"

class MCPoint {
public:
    MCPoint() = default;
    MCPoint(double x, double y) : x(x), y(y) {}
    explicit MCPoint(const colour& c) : x(c.x), y(c.y) {}

    colour toColour() const;
    double distance(const MCPoint& p) const;
    double distance2(const MCPoint& p) const;
    // Winding test; false for fewer than three vertices.
    bool isInPolygon(const std::vector<MCPoint>& polygon) const;

    double x = 0.0;
    double y = 0.0;
};
