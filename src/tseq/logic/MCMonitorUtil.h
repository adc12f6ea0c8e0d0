// Monitor-control wrappers of the calibration steps: one monitor by serial and product; a failed call throws
// MCCode::MonitorFailed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "twbase/MatrixTmp.h"

// The media-emulation selection as the monitor reports it; both all ones when nothing was read.
struct MCMediaEmulation {
    uint32_t first = 0xFFFFFFFFu;
    uint32_t second = 0xFFFFFFFFu;
};

bool MCSupportsCandelaForCurrentMode(const char* serial, const char* product);
bool MCSupportsContrastForCurrentMode(const char* serial, const char* product);
double MCGetCandela(const char* serial, const char* product);

int64_t MCGetBrightnessRaw(const char* serial, const char* product);
void MCSetBrightnessRaw(const char* serial, const char* product, long step);
void MCSetBrightnessRatioRaw(const char* serial, const char* product, double ratio);
long MCGetMaxBrightnessRaw(const char* serial, const char* product);
long MCGetMinBrightnessRaw(const char* serial, const char* product);
long MCGetMaxBrightness(const char* serial, const char* product);
// The brightness scale continued below the lowest step by lowering the contrast, where the mode has contrast.
long MCGetMinBrightness(const char* serial, const char* product);
long MCGetBrightness(const char* serial, const char* product);
void MCSetBrightness(const char* serial, const char* product, long value);
double MCGetBrightnessRatio(const char* serial, const char* product);
void MCSetBrightnessRatio(const char* serial, const char* product, double ratio);
bool MCIsBrightnessBitsEqualOrLarger(const char* serial, const char* product, long bits);
long MCGetValueForBrightness(const char* serial, const char* product, long threshold, long a, long b);
// -1 when contrast is not adjustable in the current mode.
long MCGetContrastRaw(const char* serial, const char* product);
int64_t MCGetUsageTime(const char* serial, const char* product);

bool MCNeedsFlatfieldTCOff(const char* serial, const char* product);
bool MCNeedsFlatfieldTCUpdate(const char* serial, const char* product);
void MCEnableFlatfieldAndGammaTemperatureCompensation(const char* serial, const char* product, unsigned waitMs);
void MCSetFlatfieldBrightImproveSetting(const char* serial, const char* product, int8_t value);
void MCSetFlatfieldBrightImproveSettingDefault(const char* serial, const char* product);

// Switches media emulation off and resets the 3D LUT; answers the selection to restore later.
MCMediaEmulation MCReset3DLUT(const char* serial, const char* product);
void MCRestoreMediaEmulation(const char* serial, const char* product, const MCMediaEmulation& selection);

void MCResetColorMatrix(const char* serial, const char* product);
// The middle one of the monitor's colour matrices, the one this library adjusts.
int MCGetColorMatrixIndex(const char* serial, const char* product);
matrixtmp<double> MCGetColorMatrix(const char* serial, const char* product);
void MCSetColorMatrix(const char* serial, const char* product, const matrixtmp<double>& m);
void MCGetColorMatrix(const char* serial, const char* product, int16_t* values);
void MCSetColorMatrix(const char* serial, const char* product, const int16_t* values);

// Equal sizes of 256, 1024 or 4096 entries, else MCCode::Missing.
void MCSetLUT(const char* serial, const char* product, double gamma, size_t size);
void MCSetLUT(const char* serial, const char* product, const std::vector<double>& lut);
void MCSetLUT(const char* serial, const char* product, const std::vector<double>& red, const std::vector<double>& green,
              const std::vector<double>& blue);
// The bit depth follows the sizes the caller gave; the vectors take the monitor's size.
void MCGetLUT(const char* serial, const char* product, std::vector<double>& red, std::vector<double>& green,
              std::vector<double>& blue, bool clip);

bool MCSupportsSelfCorrection(const char* serial, const char* product);
bool MCSupportsStandardModeCalibrationWithSelfCorrection(const char* serial, const char* product);
bool MCSupportsHue(const char* serial, const char* product);
bool MCSupportsSaturation(const char* serial, const char* product);
