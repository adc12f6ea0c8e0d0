// Small helpers the built-in-sensor engines share: the base engine's codes and patches, and their own.
#pragma once

#include <cstdint>

#include "../calibrator/CalibratorSupport.h"

namespace vora {
namespace sensor_engine {

using calibrator_detail::delegateCall;
using calibrator_detail::kMonitorException;
using calibrator_detail::kNoDelegate;
using calibrator_detail::kUnknownBrightnessType;
using calibrator_detail::patchOf;

constexpr uint32_t kBadTarget = 0x80000001u;
constexpr uint32_t kSensorUnusable = 0x80000002u;

inline colour whitePatch() { return patchOf(1, 1, 1); }

inline colour blackPatch() { return patchOf(0, 0, 0); }

} // namespace sensor_engine
} // namespace vora
