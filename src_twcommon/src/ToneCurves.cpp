// Tone curves of display profiles from target curves.
#include <cmath>
#include <vector>

#include "huecalc/huecalc.h"
#include "twcommon/ColourUtils.h"
#include "twcommon/ProfileCreation.h"
#include "twcommon/ProfileErrors.h"

namespace tw {

// Steps are evenly spaced in L*, and the result is the luminance's place between black (0) and
// white (1), so whiteY must differ from blackY. With white 100, black 0 and step 1 of 2, L is 50,
// Y about 18.4 and the result about 0.184.
double GetLStarGrayLevel(double whiteY, double blackY, int step, int steps)
{
    double Y = 0.0;
    if (step <= 0) {
        Y = blackY;
    } else if (step >= steps) {
        Y = whiteY;
    } else {
        const colour white = Colour_D50(whiteY);
        colour w = white;
        colour b = Colour_D50(blackY);
        // Both are taken relative to the display's white, so white has L 100 and black keeps its
        // own L above zero.
        Colour_XYZ2Lab(&w, white);
        Colour_XYZ2Lab(&b, white);
        const double L = (step * w.L + (steps - step) * b.L) / steps;
        // The limit is L of about 8. Below it L* is a straight line: L 4 at white 100 gives Y of
        // about 0.44. The cube alone would not reach zero at L 0.
        if (L > 0.008856 * 903.3) {
            const double f = (L + 16.0) / 116.0;
            Y = f * f * f * whiteY;
        } else {
            Y = L * whiteY / 903.3;
        }
    }
    return (Y - blackY) / (whiteY - blackY);
}

namespace profile {

// Fills only the fields of the chosen kind; gamma and parametric need a "Formula" curve, a table
// accepts "Lut" and "LStar" too. A combination that doesn't fit throws kIccProfUnusableInput.
void GetIccProfTRCFromTargetCurve(tw::ProfileData::target_curve curve, double whiteY, double blackY,
                                  signed char reflectBlack, tw::ProfileTRCType kind, bool tenBitLut,
                                  tw::IccProfTRC* out)
{
    const double k = reflectBlack == 1 ? blackY / whiteY : 0.0;
    out->longTable = false;
    if (kind == ProfileTRCGammaValue || kind == ProfileTRCParametric) {
        if (curve.Type != "Formula")
            throw kIccProfUnusableInput;
        if (kind == ProfileTRCGammaValue) {
            out->curveKind = IccProfTRCKindGamma;
            out->gamma = curve.formula_x();
        } else {
            out->curveKind = IccProfTRCKindParametric;
            out->paramFunction = 2;
            out->paramG = curve.formula_x();
            out->paramA = 1.0 - k;
            out->paramB = 0.0;
            out->paramC = k;
        }
        return;
    }
    if (kind != ProfileTRCTable)
        throw kIccProfUnusableInput;

    std::vector<double> lut;
    if (curve.Type == "Lut") {
        lut = curve.lut_x();
        // 1024 entries are accepted only for a 10-bit LUT.
        if (lut.size() != 256 && !(tenBitLut && lut.size() == 1024))
            throw kIccProfUnusableInput;
    } else if (curve.Type != "Formula" && curve.Type != "LStar") {
        throw kIccProfUnusableInput;
    }
    // A 256-entry table stays 256 entries even for a 10-bit LUT.
    const int steps = tenBitLut && (curve.Type != "Lut" || lut.size() == 1024) ? 1023 : 255;
    const double gamma = curve.Type == "Formula" ? curve.formula_x() : 0.0;
    for (int i = 0; i <= steps; ++i) {
        double v = 0.0;
        if (curve.Type == "Formula")
            v = std::pow(static_cast<double>(i) / steps, gamma);
        else if (curve.Type == "Lut")
            v = lut[static_cast<std::size_t>(i)];
        else
            v = GetLStarGrayLevel(whiteY, blackY, i, steps);
        // Lifts the curve onto the black level: with black 0.5 and white 100, k is 0.005, so v 0
        // becomes 0.005 while v 1 stays 1. Without reflectBlack, k is 0 and v is unchanged.
        out->table[i] = v * (1.0 - k) + k;
    }
    out->curveKind = IccProfTRCKindTable;
    // Tells a reader whether 1024 or 256 entries of the table were written.
    out->longTable = steps == 1023;
}

} // namespace profile
} // namespace tw
