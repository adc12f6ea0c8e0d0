// Exported correlated colour temperature and its inverse.
#include <cmath>
#include <cstdint>

#include "Boundary.h"
#include "Colorimetry.h"
#include "PlanckianLocus.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

namespace {

// Beyond this distance from the Planckian locus a CCT means nothing (CIE 15).
constexpr double kMaxDistance = 0.05;
// Both limits are inclusive and are tested after rounding, so 999.5 K becomes 1000 and passes
// while 999.4 K becomes 999 and is refused.
constexpr double kLowest = 1000.0;
constexpr double kHighest = 100000.0;

uint32_t cctOf(double x, double y)
{
    double u = 0, v = 0;
    cie::uvOf(x, y, &u, &v);
    double distance = 0;
    const double kelvin = PlanckianLocus::instance().correlatedTemperature(u, v, &distance);
    if (distance > kMaxDistance)
        badArgument("chromaticity far from the Planckian locus");
    const double rounded = std::floor(kelvin + 0.5);
    if (rounded < kLowest || rounded > kHighest)
        badArgument("temperature out of range");
    return static_cast<uint32_t>(rounded);
}

} // namespace

extern "C" {

// The field is assigned only once cctOf has returned, so a refused chromaticity leaves the
// caller's old colourTemperature in place.
int32_t Colour_xy2tmp(colour* c)
{
    return guarded([&] {
        required(c, "colour");
        c->colourTemperature = cctOf(c->x, c->y);
    });
}

colour Colour_tmp2xy(colour c)
{
    // With no result code to return, x = y = 0 is the sign that the temperature has no
    // chromaticity, and it overwrites whatever c.x and c.y held.
    const double kelvin = c.colourTemperature;
    double x = 0, y = 0;
    // 4000 K itself belongs to the daylight branch, so 3999 K is the last whole temperature on the
    // Planckian locus.
    if (kelvin >= 4000.0 && kelvin <= 25000.0) {
        cmsCIExyY w;
        if (cmsWhitePointFromTemp(&w, kelvin)) {
            x = w.x;
            y = w.y;
        }
    } else if (kelvin >= 1000.0 && kelvin < 4000.0) {
        PlanckianLocus::xyAt(kelvin, &x, &y);
    }
    c.x = x;
    c.y = y;
    return c;
}

} // extern "C"
