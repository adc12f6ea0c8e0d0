// The two questions about a monitor that every monitor-settings helper asks before it chooses its calls.
#pragma once

#include "dxc/DxCtrl.h"

namespace TintwiseDIUtil {

// Colour modes addressed by index (else preset modes).
inline bool isColourModeMonitor(const char* serial, const char* product)
{
    return DxCtrlSupportedMode(serial, product) != 0;
}

// Self-calibration or self-correction: the monitor keeps targets, a schedule and a standard-mode flag.
inline bool hasSelfCalibration(const char* serial, const char* product)
{
    return DxCtrlSupportedSelfCalibration(serial, product) || DxCtrlSupportedSelfCorrection(serial, product);
}

} // namespace TintwiseDIUtil
