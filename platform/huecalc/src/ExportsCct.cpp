// Exported correlated colour temperature and its inverse.
#include <cmath>
#include <cstdint>

#include "Boundary.h"
#include "Colorimetry.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

namespace {

// Beyond this distance from the Planckian locus a CCT means nothing (CIE 15).
constexpr double kMaxDuv = 0.05;

uint32_t cctOf(double x, double y) {
    double u = 0, v = 0;
    cie::uvOf(x, y, &u, &v);
    const cmsCIExyY xyY{x, y, 1.0};
    double kelvin = 0;
    if (!cmsTempFromWhitePoint(&kelvin, &xyY) || !std::isfinite(kelvin) || kelvin <= 0.0)
        badArgument("chromaticity outside the temperature range");
    // Krystek's locus holds to 15 000 K; above it stays within 0.004 of the
    // exact locus, plenty for telling near from far.
    double pu = 0, pv = 0;
    cie::planckianUv(kelvin, &pu, &pv);
    if (std::hypot(u - pu, v - pv) > kMaxDuv) badArgument("chromaticity far from the Planckian locus");
    if (kelvin >= 4294967295.0) badArgument("temperature out of range");
    return static_cast<uint32_t>(kelvin + 0.5);
}

} // namespace

extern "C" {

int32_t Colour_xy2tmp(colour* c) {
    return guarded([&] {
        required(c, "colour");
        c->colourTemperature = cctOf(c->x, c->y);
    });
}

colour Colour_tmp2xy(colour c) {
    const double kelvin = c.colourTemperature;
    double x = 0, y = 0;
    if (kelvin >= 4000.0 && kelvin <= 25000.0) {
        cmsCIExyY w;
        if (cmsWhitePointFromTemp(&w, kelvin)) {
            x = w.x;
            y = w.y;
        }
    } else if (kelvin >= 1000.0 && kelvin < 4000.0) {
        cie::planckianXy(kelvin, &x, &y);
    }
    c.x = x;
    c.y = y;
    return c;
}

} // extern "C"
