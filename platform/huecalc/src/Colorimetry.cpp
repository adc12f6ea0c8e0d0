/*
 * Converts between XYZ and L*a*b* through LittleCMS, and works out the 1976 and 1994 colour
 * differences and CIE 1960 uv coordinates. Conversions check the white and the sample before
 * LittleCMS sees them; bad input throws HueError, which guarded() turns into a result code. The
 * differences take L*a*b* values as labOf() returns them, without checking them again.
 */
#include "Colorimetry.h"

#include <cmath>

#include "Boundary.h"

namespace huecalc {
namespace cie {

namespace {

cmsCIEXYZ whiteOf(const colour& white)
{
    requireFinite(white.X, "white X");
    requireFinite(white.Y, "white Y");
    requireFinite(white.Z, "white Z");
    if (!(white.X > 0.0 && white.Y > 0.0 && white.Z > 0.0))
        badArgument("white needs positive X, Y, Z");
    return cmsCIEXYZ{white.X, white.Y, white.Z};
}

constexpr double kPi = 3.14159265358979323846;

} // namespace

cmsCIELab labOf(const colour& c, const colour& white)
{
    const cmsCIEXYZ w = whiteOf(white);
    requireFinite(c.X, "X");
    requireFinite(c.Y, "Y");
    requireFinite(c.Z, "Z");
    const cmsCIEXYZ xyz{c.X, c.Y, c.Z};
    cmsCIELab lab;
    cmsXYZ2Lab(&w, &lab, &xyz);
    return lab;
}

cmsCIEXYZ xyzOf(const colour& c, const colour& white)
{
    const cmsCIEXYZ w = whiteOf(white);
    requireFinite(c.L, "L*");
    requireFinite(c.a, "a*");
    requireFinite(c.b, "b*");
    const cmsCIELab lab{c.L, c.a, c.b};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(&w, &xyz, &lab);
    return xyz;
}

Difference76 difference76(const cmsCIELab& target, const cmsCIELab& measured)
{
    const double c1 = std::hypot(target.a, target.b);
    const double c2 = std::hypot(measured.a, measured.b);
    // Hue angles jump at 180 degrees, so the difference is brought back to the short way round:
    // from 170 to -170 degrees gives -340, corrected to 20.
    double dh = std::atan2(measured.b, measured.a) - std::atan2(target.b, target.a);
    if (dh > kPi)
        dh -= 2 * kPi;
    if (dh < -kPi)
        dh += 2 * kPi;
    Difference76 d;
    d.deltaE = cmsDeltaE(&target, &measured);
    d.deltaL = measured.L - target.L;
    d.deltaC = c2 - c1;
    // The sign follows the hue's direction; if either colour is neutral the product is 0 and so is
    // the result.
    d.deltaH = 2.0 * std::sqrt(c1 * c2) * std::sin(dh / 2.0);
    return d;
}

double deltaE94(const cmsCIELab& target, const cmsCIELab& measured, double kL, double kC, double kH)
{
    // LittleCMS's cmsCIE94DeltaE weights by the mean chroma with other
    // constants, so the CIE 116 formula is written out here.
    const Difference76 d = difference76(target, measured);
    // The weights use the target's chroma alone, so swapping the colours can change the result. A
    // chroma of 20 gives sC = 1.9 and sH = 1.3.
    const double c1 = std::hypot(target.a, target.b);
    const double sC = 1.0 + 0.045 * c1;
    const double sH = 1.0 + 0.015 * c1;
    const double l = d.deltaL / kL;
    const double c = d.deltaC / (kC * sC);
    const double h = d.deltaH / (kH * sH);
    return std::sqrt(l * l + c * c + h * h);
}

void uvOf(double x, double y, double* u, double* v)
{
    requireFinite(x, "x");
    requireFinite(y, "y");
    const double d = -2.0 * x + 12.0 * y + 3.0;
    // Checked before the outputs are written, so a refused chromaticity leaves u and v untouched.
    if (!(y > 0.0) || !(d > 0.0))
        badArgument("chromaticity has no uv");
    *u = 4.0 * x / d;
    *v = 6.0 * y / d;
}

} // namespace cie
} // namespace huecalc
