/*
 * Builds the D50 white, the colour difference and the XYZ-to-RGB matrix from measured colours,
 * leaving the colour library's failures as NaN or a thrown result code.
 */
#include "logic/MCColourArithmetic.h"

#include <limits>

#include "huecalc/huecalc.h"
#include "tseq/MCResultCodes.h"
#include "twbase/twerror_exception.h"

colour ColourD50(double Y)
{
    colour c{};
    c.X = 0.9642 * Y;
    c.Y = Y;
    c.Z = 0.8249 * Y;
    Colour_XYZ2xy(&c);
    return c;
}

double CIEDeltaE(const colour& a, const colour& b)
{
    double dE = std::numeric_limits<double>::quiet_NaN();
    double dL = 0.0, dC = 0.0, dH = 0.0;
    if (Colour_cieDeltaE(a, b, ColourD50(100.0), &dE, &dL, &dC, &dH) < 0)
        return std::numeric_limits<double>::quiet_NaN();
    return dE;
}

matrixtmp<double> IdentityMatrix()
{
    const double values[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return matrixtmp<double>(values, 3, 3);
}

matrixtmp<double> MCXYZtoRGBMatrix(const PrimaryColours& p)
{
    // One row each for X, Y and Z, one column per primary, so the matrix turns RGB into XYZ until
    // it is inverted below.
    const double values[9] = {p.red.X, p.green.X, p.blue.X, p.red.Y, p.green.Y, p.blue.Y, p.red.Z, p.green.Z, p.blue.Z};
    const double s = p.red.Y + p.green.Y + p.blue.Y;
    // Tested before the division. With luminances 20, 70 and 10 and a white of 95, the scale is 95
    // / 100 = 0.95.
    if (s == 0.0)
        MCThrow(MCCode::NoColourMatrix);
    const matrixtmp<double> m = matrixtmp<double>(values, 3, 3) * (p.white.Y / s);
    try {
        return ~m;
    } catch (const twerror_exception&) {
        // Primaries that lie on one line (or a white of no luminance) have no inverse.
        MCThrow(MCCode::NoColourMatrix);
    }
}
