// The identifier of the self-calibration target a monitor has selected, for the monitor-settings helpers.
#pragma once

#include <cstdint>

namespace TintwiseDIUtil {

// From the fifth-generation target handle (released again) or the V3 target record; throws
// dxerror_exception or twerror_exception when it cannot be read.
uint16_t selectedSelfCalibrationTargetID(const char* serial, const char* product);

} // namespace TintwiseDIUtil
