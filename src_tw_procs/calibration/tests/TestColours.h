// Colours of a plausible panel for the calibration arithmetic tests.
#pragma once

#include <cmath>

#include "huecalc/ColourRecords.h"

namespace calc_test {

inline colour xyz(double X, double Y, double Z)
{
    colour c{};
    c.X = X;
    c.Y = Y;
    c.Z = Z;
    const double s = X + Y + Z;
    if (s != 0.0) {
        c.x = X / s;
        c.y = Y / s;
    }
    return c;
}

inline colour xyY(double x, double y, double Y) { return xyz(x * Y / y, Y, (1 - x - y) * Y / y); }

// sRGB primaries, white of 100 cd/m2 split between them, black 0.2 cd/m2.
inline colour red() { return xyz(41.24, 21.26, 1.93); }
inline colour green() { return xyz(35.76, 71.52, 11.92); }
inline colour blue() { return xyz(18.05, 7.22, 95.05); }
inline colour white() { return xyz(95.05, 100.0, 108.90); }
inline colour black() { return xyz(0.19, 0.2, 0.22); }

} // namespace calc_test
