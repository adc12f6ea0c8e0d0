// Exported xyY, XYZ and L*a*b* conversions.
#include "Boundary.h"
#include "Colorimetry.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

namespace {

// Y is left alone, so afterwards x, y and Y together describe the same colour as X, Y, Z.
void fillXy(colour* c)
{
    required(c, "colour");
    requireFinite(c->X, "X");
    requireFinite(c->Y, "Y");
    requireFinite(c->Z, "Z");
    const double sum = c->X + c->Y + c->Z;
    // Black has no chromaticity: 0, 0, 0 would divide by zero, so it is refused and x and y keep
    // their values.
    if (sum == 0.0)
        badArgument("X + Y + Z is 0");
    c->x = c->X / sum;
    c->y = c->Y / sum;
}

// Rebuilds X and Z around the existing Y. With x = 0.25, y = 0.5, Y = 1 both come out as 0.5. A Y
// of 0 is accepted and gives X = Z = 0.
void fillXZ(colour* c)
{
    required(c, "colour");
    requireFinite(c->x, "x");
    requireFinite(c->y, "y");
    requireFinite(c->Y, "Y");
    if (c->y == 0.0)
        badArgument("y is 0");
    const double X = c->x * c->Y / c->y;
    const double Z = (1.0 - c->x - c->y) * c->Y / c->y;
    c->X = X;
    c->Z = Z;
}

} // namespace

extern "C" {

int32_t Colour_XYZ2xy(colour* c)
{
    return guarded([&] { fillXy(c); });
}

int32_t Colour_XYZ2Yxy_UsingOneStruct(colour* c)
{
    return guarded([&] { fillXy(c); });
}

int32_t Colour_Yxy2XYZ_UsingOneStruct(colour* c)
{
    return guarded([&] { fillXZ(c); });
}

int32_t Colour_Yxy2XZ(colour* c)
{
    return guarded([&] { fillXZ(c); });
}

int32_t COLOUR_Yxy2XZ(colour* c) { return Colour_Yxy2XZ(c); }

// Reads X, Y, Z of the sample and fills L, a, b of the same struct. The assignments follow the
// conversion, so a bad white leaves the sample unchanged.
int32_t Colour_XYZ2Lab(colour* sample, colour white)
{
    return guarded([&] {
        required(sample, "sample");
        const cmsCIELab lab = cie::labOf(*sample, white);
        sample->L = lab.L;
        sample->a = lab.a;
        sample->b = lab.b;
    });
}

int32_t COLOUR_XYZ2Lab(colour* sample, colour white) { return Colour_XYZ2Lab(sample, white); }

// The reverse of Colour_XYZ2Lab when given the same white; x and y are not refreshed, so they may
// describe an earlier colour until Colour_XYZ2xy is called.
int32_t Colour_Lab2XYZ(colour* c, colour white)
{
    return guarded([&] {
        required(c, "colour");
        const cmsCIEXYZ xyz = cie::xyzOf(*c, white);
        c->X = xyz.X;
        c->Y = xyz.Y;
        c->Z = xyz.Z;
    });
}

} // extern "C"
