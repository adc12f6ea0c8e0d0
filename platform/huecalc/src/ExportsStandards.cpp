// Exported whites, gamuts and tone curves of the standards.
#include <cmath>

#include "Boundary.h"
#include "ToneCurves.h"
#include "huecalc/huecalc.h"

using namespace huecalc;

namespace {

struct Chromaticity {
    double x;
    double y;
};

constexpr Chromaticity kD65{0.3127, 0.3290};
constexpr Chromaticity kD50{0.3457, 0.3585};
constexpr Chromaticity kDci{0.314, 0.351};

struct Gamut {
    Chromaticity red, green, blue, white;
};

// Indexed by the standards that have a gamut (COLOUR_STD_ADOBE_RGB .. COLOUR_STD_DCI).
constexpr Gamut kGamuts[] = {
    {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}, kD65},       // Adobe RGB
    {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, kD65},       // sRGB
    {{0.64, 0.33}, {0.29, 0.60}, {0.15, 0.06}, kD65},       // EBU Tech 3213
    {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, kD65},       // BT.709
    {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, kD65},       // BT.1886 displays BT.709 primaries
    {{0.708, 0.292}, {0.170, 0.797}, {0.131, 0.046}, kD65}, // BT.2020
    {{0.630, 0.340}, {0.310, 0.595}, {0.155, 0.070}, kD65}, // SMPTE-C
    {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, kDci}, // DCI-P3
};

// The value is used directly as an index into kGamuts, so this test must precede each lookup, and
// the table rows must keep the order of the standard constants.
bool hasGamut(int standard) { return standard >= COLOUR_STD_ADOBE_RGB && standard <= COLOUR_STD_DCI; }

// Fields other than x and y stay zero, Y included, so a caller who wants XYZ has to set Y before
// converting.
colour colourAt(Chromaticity c)
{
    colour r{};
    r.x = c.x;
    r.y = c.y;
    return r;
}

// Refusals happen before the first entry is written, so a failed call leaves the table as it was.
void fillCurve(double* table, int count, int standard)
{
    required(table, "table");
    if (count < 2)
        badArgument("a curve needs at least 2 entries");
    // Evaluating level 0 into a scratch variable shows whether the standard has a curve at all;
    // the loop below can then ignore the return value.
    double probe = 0;
    if (!tone::standardCurve(standard, 0.0, &probe))
        badArgument("standard has no tone curve");
    // Levels run from 0 to exactly 1: with 256 entries, entry 51 is 51 / 255 = 0.2. A single entry
    // would make the divisor zero, hence the minimum of 2.
    for (int i = 0; i < count; ++i)
        tone::standardCurve(standard, double(i) / (count - 1), &table[i]);
}

void fillLstar(double* table, int count, double whiteY, double blackY)
{
    required(table, "table");
    if (count < 2)
        badArgument("a curve needs at least 2 entries");
    requireFinite(whiteY, "white Y");
    requireFinite(blackY, "black Y");
    // A white strictly above the black keeps both divisors in tone::lstar, whiteY and whiteY -
    // blackY, above zero.
    if (!(blackY >= 0.0 && whiteY > blackY))
        badArgument("needs 0 <= black Y < white Y");
    for (int i = 0; i < count; ++i)
        table[i] = tone::lstar(double(i) / (count - 1), whiteY, blackY);
    // The ends are black and white by definition, free of rounding.
    table[0] = 0.0;
    table[count - 1] = 1.0;
}

} // namespace

extern "C" {

// D50 and D65 have a white but no gamut, so they are handled apart from the table. Other values
// without a gamut return an all-zero colour, since there is no result code to report them.
colour Colour_getStandardWhitePointValue(int standard)
{
    if (hasGamut(standard))
        return colourAt(kGamuts[standard].white);
    if (standard == COLOUR_STD_D50)
        return colourAt(kD50);
    if (standard == COLOUR_STD_D65)
        return colourAt(kD65);
    return colour{};
}

// An index without a gamut returns all four colours zeroed, which a caller can recognise by y = 0.
PrimaryColours Colour_getStandardRGBWgamutValue(int standard)
{
    PrimaryColours p{};
    if (!hasGamut(standard))
        return p;
    const Gamut& g = kGamuts[standard];
    p.red = colourAt(g.red);
    p.green = colourAt(g.green);
    p.blue = colourAt(g.blue);
    p.white = colourAt(g.white);
    return p;
}

// The 256 in the parameter is not enforced, because an array parameter is a plain pointer. The
// caller must provide room for 256 doubles.
int32_t Colour_getStandardLutValue(double table[256], int standard)
{
    return guarded([&] { fillCurve(table, 256, standard); });
}

int32_t Colour_getStandardLut(double* table, int count, int standard)
{
    return guarded([&] { fillCurve(table, count, standard); });
}

// whiteY and blackY may be in any common unit, such as cd/m2, as only their ratios affect the
// table. The caller again provides 256 entries.
int32_t Colour_getLSTARLutValue(double table[256], double whiteY, double blackY)
{
    return guarded([&] { fillLstar(table, 256, whiteY, blackY); });
}

int32_t Colour_getLSTARLut(double* table, int count, double whiteY, double blackY)
{
    return guarded([&] { fillLstar(table, count, whiteY, blackY); });
}

} // extern "C"
