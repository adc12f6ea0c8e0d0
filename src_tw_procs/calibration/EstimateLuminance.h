// Luminance estimate of a patch from the monitor's own state, for the sensor's measurement time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "calibration/ALuminanceMonitor.h"
#include "twbase/MatrixTmp.h"

// Result codes: 0; vora::kErrorGeneral no estimate possible; vora::kErrorInvalidArgument bad input;
// MCCode::MonitorFailed a monitor read failed. Out-values stay untouched on failure.

// Luminance share of each native primary (they sum to 1).
int32_t GetNativeRGBLuminanceRation(ALuminanceMonitor& monitor, double* red, double* green, double* blue);

// Index of the monitor's direct colour matrix and the matrix itself; a failed
// read throws dxerror_exception MCCode::MonitorFailed.
uint16_t GetDirectMatrixIndex(ALuminanceMonitor& monitor);
matrixtmp<double> GetDirectMatrix(ALuminanceMonitor& monitor);

int32_t CalcRawLuminance(ALuminanceMonitor& monitor, double luminance, double* raw);

// Effective brightness steps: with contrast control the contrast continues
// the brightness range below its minimum.
int32_t getBrightness(ALuminanceMonitor& monitor, long* out);
int32_t getMaxBrightness(ALuminanceMonitor& monitor, long* out);
int32_t getMinBrightness(ALuminanceMonitor& monitor, long* out);
int32_t GetBrightnessRatio(ALuminanceMonitor& monitor, double* ratio);

// whiteByRatio: (brightness ratio, white luminance) pairs; with exactly two the
// white is interpolated at the current ratio, else maxLuminance is the white.
int32_t EstimateCurrentLuminance(ALuminanceMonitor& monitor, colour patch,
                                 std::vector<std::pair<double, double>> whiteByRatio, double maxLuminance,
                                 double* estimate);

// The same over the monitor-control library, the monitor named by its serial and
// product (a null name names no monitor, so every read fails).
int32_t GetNativeRGBLuminanceRation(const char* serial, const char* product, double* red, double* green, double* blue);
uint16_t GetDirectMatrixIndex(const char* serial, const char* product);
matrixtmp<double> GetDirectMatrix(const char* serial, const char* product);
int32_t CalcRawLuminance(const char* serial, const char* product, double luminance, double* raw);
int32_t getBrightness(const char* serial, const char* product, long* out);
int32_t getMaxBrightness(const char* serial, const char* product, long* out);
int32_t getMinBrightness(const char* serial, const char* product, long* out);
int32_t GetBrightnessRatio(const char* serial, const char* product, double* ratio);
int32_t EstimateCurrentLuminance(const char* serial, const char* product, colour patch,
                                 std::vector<std::pair<double, double>> whiteByRatio, double maxLuminance,
                                 double* estimate);
