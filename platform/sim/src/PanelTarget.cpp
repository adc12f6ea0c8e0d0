#include "PanelTarget.h"

#include <algorithm>
#include <cmath>

namespace twqz::sim {

namespace {

// White-point values the monitor-control library publishes besides plain temperatures.
constexpr int32_t kWhiteAdobeRgb = 0x1000FFD0;
constexpr int32_t kWhiteSrgb = 0x1000FFD1;
constexpr int32_t kWhiteEbu = 0x1000FFD2;
constexpr int32_t kWhiteRec709 = 0x1000FFD3;
constexpr int32_t kWhiteRec1886 = 0x1000FFD4;
constexpr int32_t kWhiteSmpteC = 0x1000FFD5;
constexpr int32_t kWhiteDci = 0x1000FFD6;
constexpr int32_t kWhiteRec2020 = 0x1000FFD7;
constexpr int32_t kWhiteD50 = 0x1000FFD8;
constexpr int32_t kWhiteD65 = 0x1000FFD9;
constexpr int32_t kMinKelvin = 1500;
constexpr int32_t kMaxKelvin = 25000;
constexpr int32_t kFactoryKelvin = 6500;

// Gamut indices, as the library lists them.
enum Gamut : int32_t {
    kGamutAdobeRgb = 2,
    kGamutSrgb = 3,
    kGamutEbu = 4,
    kGamutRec709 = 5,
    kGamutRec1886 = 6,
    kGamutSmpteC = 7,
    kGamutDci = 8,
    kGamutRec2020 = 9,
};

constexpr PanelTarget::Chromaticity kD65{0.3127, 0.3290};
constexpr PanelTarget::Chromaticity kD50{0.3457, 0.3585};
constexpr PanelTarget::Chromaticity kDciWhite{0.314, 0.351};

bool isKelvin(int32_t v) { return v >= kMinKelvin && v <= kMaxKelvin; }

// CIE daylight locus from 4000 K, the Planckian locus (cubic fit) below.
PanelTarget::Chromaticity locus(double t)
{
    t = std::max(t, 1667.0);
    if (t >= 4000) {
        const double x = t <= 7000 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                                   : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
        return {x, -3.0 * x * x + 2.870 * x - 0.275};
    }
    const double x = -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910;
    const double y = t <= 2222 ? -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683
                               : -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    return {x, y};
}

} // namespace

std::optional<PanelTarget::Chromaticity> PanelTarget::white(int32_t value, int32_t defaultValue,
                                                            const Chromaticity& native)
{
    if (isKelvin(value)) {
        if (value == defaultValue)
            return std::nullopt;
        // The factory sets the native white to the default temperature; others keep that offset.
        const Chromaticity base = locus(isKelvin(defaultValue) ? defaultValue : kFactoryKelvin);
        const Chromaticity at = locus(value);
        return Chromaticity{at[0] + native[0] - base[0], at[1] + native[1] - base[1]};
    }
    switch (value) {
    case kWhiteAdobeRgb:
    case kWhiteSrgb:
    case kWhiteEbu:
    case kWhiteRec709:
    case kWhiteRec1886:
    case kWhiteSmpteC:
    case kWhiteRec2020:
    case kWhiteD65: return kD65;
    case kWhiteD50: return kD50;
    case kWhiteDci: return kDciWhite;
    default: return std::nullopt;
    }
}

std::optional<PanelTarget::Primaries> PanelTarget::primaries(int32_t gamut)
{
    switch (gamut) {
    case kGamutAdobeRgb: return Primaries{0.64, 0.33, 0.21, 0.71, 0.15, 0.06};
    case kGamutSrgb:
    case kGamutRec709:
    case kGamutRec1886: return Primaries{0.64, 0.33, 0.30, 0.60, 0.15, 0.06};
    case kGamutEbu: return Primaries{0.64, 0.33, 0.29, 0.60, 0.15, 0.06};
    case kGamutSmpteC: return Primaries{0.630, 0.340, 0.310, 0.595, 0.155, 0.070};
    case kGamutDci: return Primaries{0.680, 0.320, 0.265, 0.690, 0.150, 0.060};
    case kGamutRec2020: return Primaries{0.708, 0.292, 0.170, 0.797, 0.131, 0.046};
    default: return std::nullopt;
    }
}

std::optional<Mat3> PanelTarget::matrix(const std::array<double, 8>& /*native*/, const Mat3& nativeToXYZ,
                                        const std::optional<Chromaticity>& white,
                                        const std::optional<Primaries>& primaries)
{
    if (!white && !primaries)
        return std::nullopt;
    const Mat3 toNative = nativeToXYZ.inverse();
    Vec3 target{1, 1, 1}; // the native white at full
    if (white) {
        const Vec3 t = toNative * xyYToXYZ((*white)[0], (*white)[1], 1);
        const double top = std::max({t[0], t[1], t[2]});
        // A white outside what the panel can mix leaves its own.
        if (top > 0 && std::min({t[0], t[1], t[2]}) >= 0)
            target = {t[0] / top, t[1] / top, t[2] / top};
    }

    // Each target primary as native light; a negative share is a colour outside the native gamut,
    // so it is clipped onto the native gamut's edge.
    Mat3 columns = Mat3::identity();
    if (primaries) {
        const Primaries& p = *primaries;
        Vec3 c[3];
        for (int i = 0; i < 3; ++i) {
            c[i] = toNative * xyYToXYZ(p[i * 2], p[i * 2 + 1], 1);
            for (double& v : c[i])
                v = std::max(v, 0.0);
        }
        columns = Mat3::fromColumns(c[0], c[1], c[2]);
    }
    Vec3 scale = columns.inverse() * target;
    if (std::fabs(columns.determinant()) < 1e-12 || std::min({scale[0], scale[1], scale[2]}) <= 0) {
        // Clipped primaries that cannot mix the white: the native ones at the target white.
        columns = Mat3::identity();
        scale = target;
    }
    return columns * Mat3::diagonal(scale);
}

} // namespace twqz::sim
