/*
 * Turns an input level into relative light output, either by the curve of a standard or by one
 * linear in L* between a black and a white luminance. standardCurve picks a helper by index, and
 * lstar passes through the two lightness functions. Both clamp their result to 0..1. The functions
 * hold no state.
 */
#include "ToneCurves.h"

#include <algorithm>
#include <cmath>

#include "huecalc/huecalc.h"

namespace huecalc {
namespace tone {

namespace {

double power(double v, double gamma) { return std::pow(v, gamma); }

double srgb(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }

// Inverse of the BT.709 / SMPTE 170M / BT.2020 camera curve.
double inverseCamera(double v, double alpha, double beta)
{
    // The breakpoint is on the signal side: for beta = 0.018 the straight part ends at v = 0.081.
    return v < 4.5 * beta ? v / 4.5 : std::pow((v + alpha - 1.0) / alpha, 1.0 / 0.45);
}

double pq(double v)
{
    const double m1 = 2610.0 / 16384.0;
    const double m2 = 2523.0 / 4096.0 * 128.0;
    const double c1 = 3424.0 / 4096.0;
    const double c2 = 2413.0 / 4096.0 * 32.0;
    const double c3 = 2392.0 / 4096.0 * 32.0;
    const double p = std::pow(v, 1.0 / m2);
    // At v = 0 the difference is negative and a fractional power of it would be NaN, so max makes
    // the result 0. At v = 1 numerator and denominator are equal and the result is 1.
    return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1);
}

double hlg(double v)
{
    const double a = 0.17883277;
    const double b = 1.0 - 4.0 * a;
    const double c = 0.5 - a * std::log(4.0 * a);
    // The branches meet at v = 0.5, where both give 1/12.
    const double scene = v <= 0.5 ? v * v / 3.0 : (std::exp((v - c) / a) + b) / 12.0;
    // A gray has Ys equal to each channel, so the OOTF reduces to a power.
    return std::pow(scene, 1.2);
}

// CIE L* of a relative luminance and its inverse.
double lightness(double t) { return t > 216.0 / 24389.0 ? 116.0 * std::cbrt(t) - 16.0 : t * 24389.0 / 27.0; }
// The switch at 8 mirrors the one in lightness, as 216 / 27 = 8, so the two functions undo each
// other on both sides.
double relativeLuminance(double l) { return l > 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l * 27.0 / 24389.0; }

} // namespace

// *out is written only when the result is true.
bool standardCurve(int standard, double v, double* out)
{
    double r = 0.0;
    switch (standard) {
    case COLOUR_STD_ADOBE_RGB: r = power(v, 563.0 / 256.0); break;
    case COLOUR_STD_SRGB: r = srgb(v); break;
    case COLOUR_STD_EBU:
    case COLOUR_STD_REC709:
    case COLOUR_STD_SMPTE_C: r = inverseCamera(v, 1.099, 0.018); break;
    case COLOUR_STD_REC2020: r = inverseCamera(v, 1.09929682680944, 0.018053968510807); break;
    case COLOUR_STD_REC1886: r = power(v, 2.4); break;
    case COLOUR_STD_DCI: r = power(v, 2.6); break;
    case COLOUR_STD_PQ: r = pq(v); break;
    case COLOUR_STD_HLG: r = hlg(v); break;
    default: return false;
    }
    *out = std::clamp(r, 0.0, 1.0);
    return true;
}

// With whiteY = 100 and blackY = 0, v = 0.5 gives L* = 50 and an output of about 0.184. The last
// step subtracts the black, so v = 0 maps to 0 even when blackY is above zero.
double lstar(double v, double whiteY, double blackY)
{
    const double lBlack = lightness(blackY / whiteY);
    const double l = lBlack + (100.0 - lBlack) * v;
    const double y = whiteY * relativeLuminance(l);
    return std::clamp((y - blackY) / (whiteY - blackY), 0.0, 1.0);
}

} // namespace tone
} // namespace huecalc
