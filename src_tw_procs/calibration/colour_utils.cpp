// One source for the colour utilities. Built as it stands for the procs plug-in
// (global namespace); the profile library compiles it again with
// COLOUR_UTILS_NAMESPACE defined to its namespace (tw).
#include <cmath>

#include "huecalc/ColourRecords.h"
#include "huecalc/huecalc.h"
#include "twbase/MatrixTmp.h"

#ifdef COLOUR_UTILS_NAMESPACE
namespace COLOUR_UTILS_NAMESPACE {
#include "colour_utils_functions.inc"
#else
#include "colour_utils.h"
#endif

// X, Y and Z must be set before Colour_XYZ2xy, which derives the chromaticity from them. Y = 100
// gives X = 96.42 and Z = 82.49.
colour Colour_D50(double Y)
{
    colour c{};
    c.X = 0.9642 * Y;
    c.Y = Y;
    c.Z = 0.8249 * Y;
    Colour_XYZ2xy(&c);
    return c;
}

matrixtmp<double> Colour_IdentityMatrix()
{
    const double v[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return matrixtmp<double>(v, 3, 3);
}

matrixtmp<double> Colour_BradfordMatrix()
{
    const double v[9] = {
        0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296,
    };
    return matrixtmp<double>(v, 3, 3);
}

// Read the product from the right: coneMatrix takes XYZ to cone responses, the diagonal scales
// each response by destination over source, and ~coneMatrix is applied last. Each source response
// is a divisor, so it must not be zero. Equal whites give a diagonal of ones.
matrixtmp<double> Colour_CalcChadMatrix(const colour& destinationWhite, const colour& sourceWhite,
                                        const matrixtmp<double>& coneMatrix)
{
    const double dw[3] = {destinationWhite.X, destinationWhite.Y, destinationWhite.Z};
    const double sw[3] = {sourceWhite.X, sourceWhite.Y, sourceWhite.Z};
    double d[3] = {0, 0, 0};
    double s[3] = {0, 0, 0};
    (coneMatrix * matrixtmp<double>(dw, 3, 1)).copyToArray(d, 3);
    (coneMatrix * matrixtmp<double>(sw, 3, 1)).copyToArray(s, 3);
    const double scale[9] = {
        d[0] / s[0], 0, 0, 0, d[1] / s[1], 0, 0, 0, d[2] / s[2],
    };
    return ~coneMatrix * matrixtmp<double>(scale, 3, 3) * coneMatrix;
}

// Multiplies XYZ as a column vector, so m stands on the left. Only X, Y and Z are filled in; x and
// y stay zero until the caller derives them.
colour Colour_ConvertXYZ(const matrixtmp<double>& m, const colour& c)
{
    const double v[3] = {c.X, c.Y, c.Z};
    double r[3] = {0, 0, 0};
    (m * matrixtmp<double>(v, 3, 1)).copyToArray(r, 3);
    colour out{};
    out.X = r[0];
    out.Y = r[1];
    out.Z = r[2];
    return out;
}

#ifdef COLOUR_UTILS_NAMESPACE
} // namespace COLOUR_UTILS_NAMESPACE
#endif
