// Operations on the monitor's built-in sensors (integrated front sensor, swing sensor) by sensor handle.
#pragma once

#include "tseq/MCTypes.h"

class MCCalibrator;

class MCBuiltInSensor {
public:
    static constexpr int32_t kSwingSensorHID = 9;
    static constexpr int32_t kSwingSensor = 301;
    static constexpr int32_t kIFSv3 = 304;
    static constexpr int32_t kSSv2 = 305;

    // Every test is false for a null handle.
    static bool IsSwingSensor(void* sensor);
    static bool IsIFSv3(void* sensor);
    static bool IsSSv2(void* sensor);
    static bool NeedsBlackCancel(void* sensor);

    // Arm out in front of the screen (failure: MCCode::SensorFailed) / back in (result ignored); nothing without an
    // arm.
    static void Show(void* sensor);
    static void Hide(void* sensor);
    // Dark calibration, swing sensors only; failure: MCCode::SensorFailed.
    static void Calibrate(void* sensor);
    // New black offsets of the integrated front sensor, with half a second of settling either side.
    static void UpdateBlackCancel(void* sensor);
    // The white read directly by the monitor's integrated front sensor into pqr (all 0 when a sum is negative).
    static void MeasureIFSWhite(MCCalibrator* c, MCPQR* pqr);

private:
    static int32_t id(void* sensor);
};
