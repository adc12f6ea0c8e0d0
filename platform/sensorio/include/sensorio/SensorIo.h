// Built-in sensor library: the data sets a monitor's own sensor keeps, and its raw readings.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "meterfix/MeterFix.h"

#ifdef __cplusplus
extern "C" {
#endif

// Every function takes the built-in sensor's HID handle first and returns 0 or more on success.
// Written data takes effect on the sensor's readings with the matching Send call.

// Selects data set `set` + `sub` (0 to 7; set 3 holds the user data).
int32_t OPTK2H_SetColorSensorDataIndex(void* hid, int32_t set, int32_t sub);
// Selects the data set `set` + 1 when `second` (the uniformity-priority set), else `set`.
int32_t OPTK2H_SetColorSensorDataIndex2(void* hid, int32_t set, bool second);

// The reference sensor the stored data was made against; kind 0 = none.
int32_t OPTK2H_GetCriterionSensorDescription(void* hid, MDSensorDate* date, int32_t* kind, char description[32]);

// User-proof calibration of the selected set: reference white Y and colour temperature, a flag
// (1 when the set holds a calibration), the 192-byte calibration and its 240-byte measurements.
int32_t OPTK2H_GetColorSensorCalibData(void* hid, double* whiteY, double* cct, int32_t* flag, uint8_t calib[192],
                                       uint8_t measurements[240]);
int32_t OPTK2H_SetColorSensorCalibData(void* hid, double whiteY, double cct, int32_t flag, const uint8_t calib[192],
                                       const uint8_t measurements[240]);
int32_t OPTK2H_SendColorSensorCalibData(void* hid);

// 9-point correction of the selected set.
int32_t OPTK2H_GetColorSensorCorrectionData(void* hid, uint8_t correction[432], double levels[9], uint8_t greyData[432],
                                            double* gamma, uint8_t value[8]);
int32_t OPTK2H_SetColorSensorCorrectionData(void* hid, const uint8_t correction[432], const double levels[9],
                                            const uint8_t greyData[432], double gamma, const uint8_t value[8]);
int32_t OPTK2H_SendColorSensorCorrectionData(void* hid);

// The factory calibration, 192 bytes.
int32_t OPTK2H_GetColorSensorMakerCalibData(void* hid, uint8_t buffer[192]);

// One raw count reading of the patch at the sensor (before the sensor's own correction).
int32_t OPTK2H_MeasureXYZCount(void* hid, double* a, double* b, double* c);
// One raw RGB emission reading.
int32_t OPTK2H_MeasureRGB(void* hid, double* r, double* g, double* b);

// 1 when the sensor keeps luminance-level correction parameters, else 0.
int32_t OPTK2H_SupportedLuminanceLevelCorrectionParams(void* hid);
int32_t OPTK2H_GetLuminanceLevelCorrectionParams(void* hid, int32_t reserved, int32_t priority, double* level,
                                                 int32_t* count);

// The 3x3 correction (row-major) the sensor applies to its counts.
int32_t OPTK2H_GetXYZCorrectionMatrix(void* hid, double matrix[9]);

#ifdef __cplusplus
}
#endif
