/*
 * Provides the arithmetic that the calibration steps share. CalcXYZtoRGBMatrix turns an XYZ
 * difference into shares of the three primaries. The tone curve functions all go through
 * lStarCurve, which works in a local buffer so that a failed check leaves the caller's output
 * alone; the offset functions then compress a curve into the range above a given start value.
 */
#include "calibration/ACalibrationUtil.h"

#include <cstddef>

#include "TWResultCodes.h"
#include "calibration/CalcChecks.h"
#include "calibration/ColourFormulas.h"
#include "colour_utils.h"

using calc_checks::requireFinite;

// NaN fails both comparisons and is returned unchanged, so callers have to check for finite values
// themselves. Mind the argument order: the upper bound comes before the lower.
double RoundToRange(double value, double upper, double lower)
{
    if (value > upper)
        return upper;
    if (lower > value)
        return lower;
    return value;
}

int RoundToRange(int value, int upper, int lower)
{
    if (value > upper)
        return upper;
    if (lower > value)
        return lower;
    return value;
}

matrixtmp<double> CalcXYZtoRGBMatrix(colour red, colour green, colour blue, colour white)
{
    const double p[9] = {
        red.X, green.X, blue.X, red.Y, green.Y, blue.Y, red.Z, green.Z, blue.Z,
    };
    // Primaries with Y of 20, 70 and 10 sum to 100; for a white Y of 200 each column is doubled
    // before the inversion.
    const double s = red.Y + green.Y + blue.Y;
    if (s == 0.0)
        throw twerror_exception(TWCode::kColourCalculation);
    const matrixtmp<double> scaled = matrixtmp<double>(p, 3, 3) * (white.Y / s);
    try {
        return ~scaled;
    } catch (const twerror_exception&) {
        // Primaries in one plane: no matrix reaches them.
        throw twerror_exception(TWCode::kColourCalculation);
    }
}

namespace {

// Entries 0..n-1 of the L* curve into out.
void lStarCurve(double white, double black, double* out, std::size_t n)
{
    requireFinite({white, black});
    // The negated comparison also rejects a white of 0, and equal luminances would divide by zero
    // below.
    if (!(white > 0.0) || white == black)
        throw twerror_exception(vora::kErrorInvalidArgument);

    const colour w = Colour_D50(white);
    const double lw = calc_formulas::lStar(w, w);
    const double lk = calc_formulas::lStar(Colour_D50(black), w);
    const double last = static_cast<double>(n - 1);

    // Both ends are set directly, so they are exact and free of rounding from the formula.
    out[0] = 0.0;
    out[n - 1] = 1.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double di = static_cast<double>(i);
        // Steps evenly in L* between black and white, then converts back to luminance. The cubic
        // and linear branches meet at the threshold, where both give about 0.008856 of white, so
        // the curve has no jump.
        const double l = (di * lw + (last - di) * lk) / last;
        double y;
        if (l > 7.9996248) {
            const double f = (l + 16.0) / 116.0;
            y = white * f * f * f;
        } else {
            y = l * white / 903.3;
        }
        out[i] = (y - black) / (white - black);
    }
    for (std::size_t i = 0; i < n; ++i)
        requireFinite({out[i]});
}

template <std::size_t N>
void recalcLStar(double white, double black, const double (*lut)[N], double (*out)[N])
{
    double curve[N];
    lStarCurve(white, black, curve, N);
    const double lut0 = (*lut)[0];
    requireFinite({lut0});
    // With a first entry of 0.1, curve values 0, 0.5 and 1 become 0.1, 0.55 and 1. That entry was
    // read before any write, so lut and out may be the same array.
    for (std::size_t i = 0; i < N; ++i)
        (*out)[i] = curve[i] * (1.0 - lut0) + lut0;
}

} // namespace

void CalcLStarTRC(double white, double black, std::vector<double>& out)
{
    double curve[256];
    lStarCurve(white, black, curve, 256);
    out.insert(out.end(), curve, curve + 256);
}

void CalcLStarTRC(double white, double black, double (*out)[256])
{
    double curve[256];
    lStarCurve(white, black, curve, 256);
    for (std::size_t i = 0; i < 256; ++i)
        (*out)[i] = curve[i];
}

void CalcLStarTRC(double white, double black, double (*out)[1024])
{
    double curve[1024];
    lStarCurve(white, black, curve, 1024);
    for (std::size_t i = 0; i < 1024; ++i)
        (*out)[i] = curve[i];
}

// An offset of 0.2 turns 0.5 into 0.6 and leaves 1 at 1. The values are collected first, so a
// non-finite one throws before anything is appended.
void CalcLUTWithOffsetAndTRC(double offset, std::vector<double> trc, std::vector<double>& out)
{
    std::vector<double> lifted;
    lifted.reserve(trc.size());
    for (double t : trc) {
        const double v = t * (1.0 - offset) + offset;
        requireFinite({v});
        lifted.push_back(v);
    }
    out.insert(out.end(), lifted.begin(), lifted.end());
}

void RecalcLStarLUT(double white, double black, const double (*lut)[256], double (*out)[256])
{
    recalcLStar<256>(white, black, lut, out);
}

void RecalcLStarLUT(double white, double black, const double (*lut)[1024], double (*out)[1024])
{
    recalcLStar<1024>(white, black, lut, out);
}
