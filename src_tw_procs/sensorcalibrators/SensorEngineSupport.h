// Small helpers the built-in-sensor engines share: the base engine's codes and patches, and their own.
#pragma once

#include <cstdint>

#include "../calibrator/CalibratorSupport.h"

namespace vora {
namespace sensor_engine {

using calibrator_detail::delegateCall;
using calibrator_detail::patchOf;

inline colour whitePatch() { return patchOf(1, 1, 1); }

inline colour blackPatch() { return patchOf(0, 0, 0); }

} // namespace sensor_engine
} // namespace vora
