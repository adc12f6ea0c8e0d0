// Records, codes and callback types that cross the calibration-sequence library's C interface.
#pragma once

#include <stdint.h>

#include "huecalc/ColourRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t DxError;
typedef int32_t DxBool;
typedef uint32_t MCProgress;

typedef int32_t MCPolicy;         // 0, 1 (standard, default), 2
typedef int32_t MCBrightnessType; // 0 maximum, 1 minimum, 2 value
typedef int32_t MCBlackLevelType; // 0, 1, 2 (black balance)
typedef int32_t MCGammaType;      // 0 gamma value, 1 table, 2 CIE L*
typedef int32_t MCGamutClipping;  // 0 off, anything else on

typedef struct MCBrightness {
    MCBrightnessType type;
    double value; // cd/m2, with type 2
} MCBrightness;

typedef struct MCBlackLevel {
    MCBlackLevelType type;
    double level; // target black luminance
    colour black; // target black chromaticity x, y (type 2)
} MCBlackLevel;

typedef struct MCGamut {
    colour red;
    colour green;
    colour blue;
} MCGamut;

typedef struct MCAdvancedSettingsBlackLevel {
    int32_t red;
    int32_t green;
    int32_t blue;
} MCAdvancedSettingsBlackLevel;

// Red, green, blue, cyan, magenta, yellow.
typedef struct MC6ColorValue {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t cyan;
    int32_t magenta;
    int32_t yellow;
} MC6ColorValue;

typedef struct MCHLGSystemGamma {
    int32_t value; // -1: no value
} MCHLGSystemGamma;

typedef struct MCHLGSystemGammaClipping {
    int32_t value; // 0 off, anything else on
} MCHLGSystemGammaClipping;

typedef struct MCPQR {
    double P;
    double Q;
    double R;
} MCPQR;

// A look-up table owned by the library; read through MCLUTGetSize / MCLUTGetData.
typedef struct MCLUT MCLUT;

typedef struct MCCalibrationResult {
    int64_t usageTime;
    long brightnessStep;
    long contrastStep; // -1 without contrast control in the current mode
    MCLUT* lutR;
    MCLUT* lutG;
    MCLUT* lutB;
    double gainR;
    double gainG;
    double gainB;
    double emulationMatrix[9]; // row by row
    PrimaryColours primaries;
} MCCalibrationResult;

typedef struct MCStandardModeCalibrationResult {
    int64_t usageTime;
    PrimaryColours primaries; // black all zero
    colour maxCandela;        // all zero without a maximum-candela setting
} MCStandardModeCalibrationResult;

typedef struct MCCandelaMapResult {
    double brightnessRatio; // 1.0 = 100 %
    colour measured;
} MCCandelaMapResult;

// Callbacks; the last argument is the user pointer registered with them.
typedef DxError (*MCPatchCallback)(DxBool show, const char* serial, const char* product, void* sensor,
                                   const colour* patch, void* user);
typedef DxError (*MCMeasureCallback)(void* sensor, colour patch, colour* result, void* user);
typedef DxBool (*MCProgressCallback)(MCProgress progress, const colour* patch, const colour* measured, void* user);
typedef DxBool (*MCCheckPrecisionDoubleCallback)(unsigned kind, double target, double measured, void* user);
typedef DxBool (*MCCheckPrecisionColourCallback)(unsigned kind, colour target, colour measured, void* user);
typedef DxError (*MCCorrelationDataCallback)(void* sensor, DxBool flag, const colour* white, void* user);

#ifdef __cplusplus
} // extern "C"
#endif
