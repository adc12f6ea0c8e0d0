/*
 * Builds the target tone curves and the LUTs made from them, as plain arithmetic on vectors
 * without touching the monitor. A target curve comes from a resampled table, from CIE L* or from a
 * power function, and is then lifted by an offset. The size of the vector passed in decides how
 * many entries a target curve gets, so callers size it first.
 */
#include "logic/MCToneCurve.h"

#include <algorithm>
#include <cmath>

#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "tseq/MCResultCodes.h"

namespace {

// L* of the sample's X, Y, Z against the white; 0 when the white has no luminance.
double lightnessOf(colour sample, const colour& white)
{
    // Cleared first so that a conversion that leaves L unset still gives 0 and not the caller's
    // old value.
    sample.L = 0.0;
    Colour_XYZ2Lab(&sample, white);
    return sample.L;
}

} // namespace

void MCCalcLStarTRC(double whiteY, double blackY, std::vector<double>& trc)
{
    const size_t n = trc.size();
    if (n == 0)
        return;
    const colour white = ColourD50(whiteY);
    const double lMax = lightnessOf(white, white);
    const double lMin = lightnessOf(ColourD50(blackY), white);
    trc[0] = 0.0;
    // Both ends are left out here and set exactly to 0 and 1, free of rounding.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double l = lMin + static_cast<double>(i) * (lMax - lMin) / static_cast<double>(n - 1);
        double y;
        // 7.9996248 is 903.3 * 0.008856, where the linear and cubic parts of L* meet. With a white
        // of 100 and a black of 0, L* 50 gives f = 0.569 and y = 18.4, so an entry of 0.184.
        if (l > 7.9996248) {
            const double f = (l + 16.0) / 116.0;
            y = whiteY * f * f * f;
        } else {
            y = whiteY * l / 903.3;
        }
        trc[i] = (y - blackY) / (whiteY - blackY);
    }
    // With a single entry this overwrites the 0 set above, so the curve is 1.
    trc[n - 1] = 1.0;
}

void MCCalcTargetTRC(const MCTarget::Gamma& gamma, double whiteY, double blackY, std::vector<double>& trc)
{
    const size_t n = trc.size();
    if (gamma.type == 1) {
        if (gamma.table.empty())
            MCThrow(MCCode::Missing);
        // The table is resampled to the caller's size and limited to 0..1; the two luminances play
        // no part in it.
        trc = MCConvertLUT(gamma.table, n);
        for (double& v : trc)
            v = std::clamp(v, 0.0, 1.0);
        return;
    }
    if (gamma.type == 2) {
        MCCalcLStarTRC(whiteY, blackY, trc);
        return;
    }
    // One entry would divide 0 by 0 below.
    if (n == 1) {
        trc[0] = 1.0;
        return;
    }
    for (size_t i = 0; i < n; ++i)
        trc[i] = std::pow(static_cast<double>(i) / static_cast<double>(n - 1), gamma.gamma);
}

void MCCalcTargetRGBTRC(const MCTarget::RGBGamma& gamma, double whiteY, double blackY, std::vector<double>& red,
                        std::vector<double>& green, std::vector<double>& blue)
{
    MCCalcTargetTRC(gamma.red, whiteY, blackY, red);
    MCCalcTargetTRC(gamma.green, whiteY, blackY, green);
    MCCalcTargetTRC(gamma.blue, whiteY, blackY, blue);
}

std::vector<double> MCConvertLUT(const std::vector<double>& in, size_t n)
{
    const size_t m = in.size();
    if (m == n)
        return in;
    // A single value (or a single output) has no slope to follow: a constant curve.
    if (m == 1 || n == 1)
        return std::vector<double>(n, m == 0 ? 0.0 : in[0]);
    // An empty input with n above 1 skips the loop below and returns these zeros.
    std::vector<double> out(n, 0.0);
    if (m < n) {
        size_t p = 0;
        double v = 0.0;
        for (size_t s = 0; s < m; ++s) {
            // Each input goes to its nearest output index and the gap behind it is filled
            // linearly. Three values 0, 0.5, 1 stretched to six land on 0, 3 and 5, giving 0,
            // 0.167, 0.333, 0.5, 0.75, 1.
            const size_t j = static_cast<size_t>(
                std::floor(static_cast<double>(s) / static_cast<double>(m - 1) * static_cast<double>(n - 1) + 0.5));
            out[j] = in[s];
            for (size_t k = 1; k + p < j; ++k)
                out[p + k] = v + static_cast<double>(k) * (in[s] - v) / static_cast<double>(j - p);
            p = j;
            v = in[s];
        }
        return out;
    }
    for (size_t d = 0; d < n; ++d) {
        const double pos = static_cast<double>(d) / static_cast<double>(n - 1) * static_cast<double>(m - 1);
        const size_t i0 = static_cast<size_t>(std::floor(pos));
        // The last output falls exactly on the last input, where i0 + 1 would be past the end.
        // Four values reduced to three are read at 0, 1.5 and 3.
        const size_t i1 = std::min(i0 + 1, m - 1);
        out[d] = in[i0] + (pos - static_cast<double>(i0)) * (in[i1] - in[i0]);
    }
    return out;
}

void MCCalcLUTWithOffsetAndTRC(double offset, const std::vector<double>& trc, std::vector<double>& lut)
{
    lut.resize(trc.size());
    for (size_t i = 0; i < trc.size(); ++i)
        lut[i] = trc[i] * (1.0 - offset) + offset;
}

unsigned MCSubdueGrayColorLowestTone(const colour& white, const colour& black, const std::vector<double>& trc,
                                     const std::vector<unsigned>& tones, double minimumY)
{
    const double yw = white.Y;
    const double yb = black.Y;
    // The threshold lies 25/3 L* units above the black and is turned back into a luminance with
    // the inverse L* formula. For a black of 0 and a white of 100 it comes to about 0.92.
    const double l = lightnessOf(black, white) + 25.0 / 3.0;
    const double f = (l + 16.0) / 116.0;
    const double yt = f > 6.0 / 29.0 ? yw * f * f * f : yw * (116.0 * f - 16.0) * 0.0011070564598794539;
    for (size_t i = 0; i < trc.size(); ++i) {
        const double y = trc[i] * (yw - yb) + yb;
        if (y >= minimumY && y >= yt)
            return static_cast<unsigned>(i);
    }
    // No level is bright enough: the last of the given tones is used, or 0 without any.
    return tones.empty() ? 0u : tones.back();
}

void MCApplyLUTClipping(std::vector<double>& lut)
{
    size_t t = 0;
    while (t < lut.size() && lut[lut.size() - 1 - t] >= 1.0)
        ++t;
    // A single 1.0 at the top is the normal end of a curve and stays. 0.5, 0.9, 1.0, 1.0 has a run
    // of two, so its last two entries are marked.
    if (t < 2 || t >= lut.size())
        return;
    for (size_t i = lut.size() - t; i < lut.size(); ++i)
        lut[i] = kMCLUTClippingMarker;
}
