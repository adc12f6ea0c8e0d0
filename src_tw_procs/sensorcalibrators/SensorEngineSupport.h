// Small helpers the built-in-sensor engines share: codes and patches.
#pragma once

#include <cstdint>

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

} // namespace sensor_engine
} // namespace vora
