// Display XYZ of HLG signals at a system gamma, for the look-up table of an HLG display profile.
#pragma once

#include <array>

#include "huecalc/ColourRecords.h"

namespace tw {
namespace profile {

// HLG inverse OETF (scene light 0..1) at signal i / 1023.
extern const std::array<double, 1024> LutHLG;

// One signal value (r, g, b each 0..1) through the HLG OOTF at systemGamma to XYZ relative to a
// white of Y = 1. lut holds scene light 0..1 per signal step, 1024 entries. Throws IccProfError 5
// when the colour library cannot convert.
void RGBtoXYZForHLG(void* matrix, double systemGamma, const double* lut, double r, double g, double b, double* X,
                    double* Y, double* Z);

// Fills count records at out, one per patch (R, G, B on 0..255), in patch order, as absolute XYZ of
// the display described by primaries. reflectBlack equal to 1 lifts the signal's zero to the
// display's black. A patch without light (X + Y + Z = 0) gets the white's chromaticity. Throws
// IccProfError 5, with nothing written, when the primaries give no matrix.
void GetIccProf3DLUTFromHLGSystemGamma(PrimaryColours primaries, double systemGamma, const RGBColour* patches,
                                       int count, signed char reflectBlack, XYZColour* out);

} // namespace profile
} // namespace tw
