// CIE colorimetry on plain values, used by the exported functions.
#pragma once

#include <lcms2.h>

#include "huecalc/ColourRecords.h"

namespace huecalc {
namespace cie {

// CIE 1976 L*a*b* of c's X, Y, Z against white's X, Y, Z. Throws HueError
// (bad argument) for a white with a non-positive component or non-finite values.
cmsCIELab labOf(const colour& c, const colour& white);
// X, Y, Z of c's L*, a*, b* against the white.
cmsCIEXYZ xyzOf(const colour& c, const colour& white);

// CIE 1976 differences measured − target; deltaH is the signed ΔH*ab.
struct Difference76 {
    double deltaE;
    double deltaL;
    double deltaC;
    double deltaH;
};
Difference76 difference76(const cmsCIELab& target, const cmsCIELab& measured);
// CIE 1994; the target is the reference whose chroma weights S_C and S_H.
double deltaE94(const cmsCIELab& target, const cmsCIELab& measured, double kL, double kC, double kH);

// CIE 1960 UCS coordinates of a chromaticity; throws for a point with no uv.
void uvOf(double x, double y, double* u, double* v);

} // namespace cie
} // namespace huecalc
