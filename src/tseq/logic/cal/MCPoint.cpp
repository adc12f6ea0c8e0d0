/*
 * Gives points their conversion to a colour record, their distances and a winding-number polygon
 * test.
 */
#include "logic/cal/MCPoint.h"

#include <cmath>

colour MCPoint::toColour() const
{
    colour c{};
    c.x = x;
    c.y = y;
    return c;
}

double MCPoint::distance(const MCPoint& p) const { return std::sqrt(distance2(p)); }

double MCPoint::distance2(const MCPoint& p) const { return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y); }

bool MCPoint::isInPolygon(const std::vector<MCPoint>& polygon) const
{
    const size_t n = polygon.size();
    if (n < 3)
        return false;
    int winding = 0;
    // The index wraps at k = n, so the last vertex joins the first and the caller need not repeat
    // it.
    for (size_t k = 1; k <= n; ++k) {
        const MCPoint& a = polygon[k - 1];
        const MCPoint& b = polygon[k % n];
        // Edges with both ends on the same side of the point's horizontal are skipped, which also
        // keeps b.y - a.y below from being zero.
        const bool aUp = a.y >= y, bUp = b.y >= y;
        if (aUp == bUp)
            continue;
        const double crossing = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        if ((a.x >= x && b.x >= x) || crossing >= x)
            winding += aUp ? -1 : 1;
    }
    return winding != 0;
}
