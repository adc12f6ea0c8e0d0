/* The calibration-sequence library's C interface: calibrators, targets, callbacks, runs and results. */
#pragma once

#include "tseq/MCTypes.h"

#if defined(__GNUC__)
#define MC_API __attribute__((visibility("default")))
#else
#define MC_API
#endif

#ifdef __cplusplus
class MCCalibrator;
extern "C" {
#else
typedef struct MCCalibrator MCCalibrator;
#endif

/* Opaque calibrator handle; every function accepts null. */
typedef MCCalibrator* MCCalibratorRef;

/* Creation and release. A null serial or product counts as empty. */
MC_API MCCalibratorRef MCCreateCalibrator(const char* serial, const char* product, void* sensor, unsigned flags);
MC_API MCCalibratorRef MCCreateStandardModeCalibrator(const char* serial, const char* product, void* sensor,
                                                      unsigned flags);
/* The LUT handles of the last calibration result stay valid. */
MC_API void MCReleaseCalibrator(MCCalibratorRef calibrator);
MC_API uint32_t MCGetLibraryVersion(void);

/* Target. */
MC_API void MCSetTargetPolicy(MCCalibratorRef calibrator, MCPolicy policy);
MC_API void MCSetTargetBrightness(MCCalibratorRef calibrator, MCBrightness brightness);
MC_API void MCSetTargetBlackLevel(MCCalibratorRef calibrator, MCBlackLevel blackLevel);
MC_API void MCSetTargetWhite(MCCalibratorRef calibrator, colour white);
/* channel 1 red, 2 green, 3 blue, anything else all three. */
MC_API void MCSetTargetGamma(MCCalibratorRef calibrator, unsigned channel, MCGammaType type, double gamma,
                             const double* table, unsigned count);
MC_API void MCSetTargetGamut(MCCalibratorRef calibrator, MCGamut gamut, MCGamutClipping clipping);
/* Null clears the value. */
MC_API void MCSetTargetHLGSystemGamma(MCCalibratorRef calibrator, const MCHLGSystemGamma* value);
MC_API void MCSetTargetHLGSystemGammaClipping(MCCalibratorRef calibrator, const MCHLGSystemGammaClipping* value);
MC_API void MCSetAdvancedSettingsHue(MCCalibratorRef calibrator, int hue);
MC_API void MCSetAdvancedSettingsSaturation(MCCalibratorRef calibrator, int saturation);
MC_API void MCSetAdvancedSettingsBlackLevel(MCCalibratorRef calibrator, MCAdvancedSettingsBlackLevel blackLevel);
MC_API void MCSetAdvancedSettings6ColorHue(MCCalibratorRef calibrator, MC6ColorValue value);
MC_API void MCSetAdvancedSettings6ColorSaturation(MCCalibratorRef calibrator, MC6ColorValue value);
MC_API void MCSetAdvancedSettings6ColorLightness(MCCalibratorRef calibrator, MC6ColorValue value);
/* Calibration mode only. */
MC_API void MCSetGrayBalanceTones(MCCalibratorRef calibrator, const unsigned* tones, unsigned count);
MC_API void MCSetMinimumAdjustBrightnessForPolicyStandard(MCCalibratorRef calibrator, double luminance);
/* Standard mode only. */
MC_API void MCSetBrightnessForStandardModeCalibration(MCCalibratorRef calibrator, MCBrightness brightness);
MC_API void MCSetCandelaMapTargetForStandardModeCalibration(MCCalibratorRef calibrator, const double* ratios,
                                                            unsigned count);

/* Callbacks. */
MC_API void MCSetBaseCallback(MCCalibratorRef calibrator, MCPatchCallback patch, MCMeasureCallback measure,
                              MCProgressCallback progress, void* user);
MC_API void MCSetCheckPrecisionCallback(MCCalibratorRef calibrator, MCCheckPrecisionDoubleCallback doubleCheck,
                                        MCCheckPrecisionColourCallback colourCheck, void* user);
MC_API void MCSetSwingSensorCallback(MCCalibratorRef calibrator, MCCorrelationDataCallback correlation, void* user);

/* Runs. MCExecuteCalibration blocks the calling thread; the other two may be called from any thread. */
MC_API DxError MCExecuteCalibration(MCCalibratorRef calibrator);
MC_API DxError MCCancelCalibration(MCCalibratorRef calibrator);
MC_API DxBool MCIsCalibrationRunning(MCCalibratorRef calibrator);

/* Results. */
MC_API DxError MCGetCalibrationResult(MCCalibratorRef calibrator, MCCalibrationResult* result);
MC_API DxError MCGetWhiteXYZAfterWhiteAdjustment(MCCalibratorRef calibrator, colour* white);
MC_API DxError MCGetStandardModeCalibrationResult(MCCalibratorRef calibrator, MCStandardModeCalibrationResult* result);
MC_API DxError MCGetPQRResult(MCCalibratorRef calibrator, MCPQR* pqr);
/* Null entries: the number of entries into count. Otherwise count must equal it. */
MC_API DxError MCGetCandelaMapResultForStandardModeCalibration(MCCalibratorRef calibrator, MCCandelaMapResult* entries,
                                                               unsigned* count);
MC_API const double* MCLUTGetData(const MCLUT* lut);
MC_API unsigned long MCLUTGetSize(const MCLUT* lut);
MC_API PrimaryColours MCGamutToPrimaryColours(MCGamut gamut);
MC_API MCGamut PrimaryColoursToMCGamut(PrimaryColours colours);

#ifdef __cplusplus
} /* extern "C" */
#endif
