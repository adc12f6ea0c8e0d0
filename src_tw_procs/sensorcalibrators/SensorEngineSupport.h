// Small helpers the built-in-sensor engines share: codes, patches, tables and the settle wait.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "MatrixTmp.h"
#include "huecalc/ColourRecords.h"
#include "twerror_exception.h"

namespace vora {
namespace sensor_engine {

constexpr uint32_t kMonitorException = 0x80000000u;
constexpr uint32_t kBadTarget = 0x80000001u;
constexpr uint32_t kSensorUnusable = 0x80000002u;
constexpr uint32_t kNoDelegate = 0x80000005u;
constexpr uint32_t kUnknownBrightnessType = 0x80000005u;

// A delegate answer other than 0 ends the run with that code.
inline void delegateCall(int32_t r)
{
    if (r != 0)
        throw twerror_exception(static_cast<uint32_t>(r));
}

inline colour patchOf(double r, double g, double b)
{
    colour c{};
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

inline colour whitePatch()
{
    return patchOf(1, 1, 1);
}

inline colour blackPatch()
{
    return patchOf(0, 0, 0);
}

// The pure primary of column 0 (red), 1 (green) or 2 (blue).
inline colour primaryPatch(int column)
{
    return patchOf(column == 0 ? 1 : 0, column == 1 ? 1 : 0, column == 2 ? 1 : 0);
}

// n values (i / (n - 1))^2.2: the base curve the black offsets are laid on.
inline std::vector<double> gamma22Curve(size_t n)
{
    std::vector<double> t;
    t.reserve(n);
    for (size_t i = 0; i < n; ++i)
        t.push_back(n > 1 ? std::pow(static_cast<double>(i) / static_cast<double>(n - 1), 2.2) : 0.0);
    return t;
}

inline matrixtmp<double> diagonal3(double a, double b, double c)
{
    const double v[9] = {a, 0, 0, 0, b, 0, 0, 0, c};
    return matrixtmp<double>(v, 3, 3);
}

// The settle wait of the brightness search after moving the ratio by `step`:
// trunc((k * |step|^(1/3) + 1) s) in whole milliseconds.
inline double brightnessSettleMs(double step, double k)
{
    return std::trunc((k * std::cbrt(std::fabs(step)) + 1.0) * 1000.0);
}

// True when the target keeps the native gamut (a primary chromaticity of 0).
template <typename Target>
bool keepsNativeGamut(const Target& t)
{
    return t.red.x == 0 || t.red.y == 0 || t.green.x == 0 || t.green.y == 0 || t.blue.x == 0 || t.blue.y == 0;
}

} // namespace sensor_engine
} // namespace vora
