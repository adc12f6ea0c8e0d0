// Automatic correlation library: a built-in sensor's 3 x 3 correlation matrix against a reference sensor.
#pragma once

#include <stdbool.h>
#include <stdint.h>

#include "huecalc/ColourRecords.h"

#ifdef __cplusplus
extern "C" {
#endif

// Results: 0 finished; SCAL_PAUSED after a first stage; SCAL_CANCELLED when a cancel stopped the run.
#define SCAL_OK 0
#define SCAL_PAUSED 2
#define SCAL_ERR_FAILURE ((int32_t)0x80000000)      // a monitor, sensor or measure call failed; no solution
#define SCAL_ERR_BAD_ARGUMENT ((int32_t)0x80000001) // unknown handle, missing output or value out of range
#define SCAL_ERR_NO_DATA ((int32_t)0x80000008)      // no finished run yet
#define SCAL_CANCELLED ((int32_t)0x8000000C)

// What a measurement-value callback reports.
typedef int32_t SCALSensorValueType;
enum {
    kSCALSensorValueXYZ = 0, // one patch: the reference reading, then the built-in sensor's raw reading
};

// One verification record: the patch shown, the reference's reading, the built-in sensor's reading
// through the fitted matrix, and whether the two agree.
#pragma pack(push, 4)
typedef struct SCALCorrelationResult {
    colour patch;
    colour reference;
    colour builtin;
    uint8_t pass;
    uint8_t padding[3];
} SCALCorrelationResult;
#pragma pack(pop)

// (correlator handle, step, total, user): before each step. Steps count from 1.
typedef void (*SCALProgressCallback)(unsigned handle, int step, int total, void* user);
// (reading out, user): one reference reading of the patch now shown; false fails the run.
typedef bool (*SCALMeasureCallback)(colour* out, void* user);
typedef void (*SCALMeasurementValueCallback)(SCALSensorValueType type, colour first, colour second, void* user);

// A correlator of the monitor's built-in sensor (an open measurement-device handle); 0 on failure.
// `reserved` must be null.
int32_t SCALCreateMatrixCorrelator(const char* serial, const char* product, void* builtinSensor, void* reserved);
// A correlator still running goes once its run has returned.
int32_t SCALReleaseCorrelator(int32_t handle);
// Null callbacks are allowed; a run without a measure callback fails.
int32_t SCALSetCallback(int32_t handle, SCALProgressCallback progress, SCALMeasureCallback measure,
                        SCALMeasurementValueCallback value, void* user);
// Shows each patch at `level` (1 to 255) full screen and reads it with both sensors; fills four
// records (red, green, blue, white) and keeps the matrix. `targetLuminance` must be positive; the
// run measures at the monitor's present brightness.
int32_t SCALExecuteAutomaticCorrelationForUserMode(int32_t handle, int32_t level, double targetLuminance,
                                                   SCALCorrelationResult results[4]);
// From any thread: the run stops at its next step with SCAL_CANCELLED. `reserved` is 0.
int32_t SCALCancelCorrelation(int32_t handle, int32_t reserved);
// The matrix (row-major) that takes the built-in sensor's readings to the reference's.
int32_t SCALGetMatrixCorrelationData(int32_t handle, double matrix[9]);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(SCALCorrelationResult) == 424, "a result record is 424 bytes");
static_assert(offsetof(SCALCorrelationResult, reference) == 140 && offsetof(SCALCorrelationResult, builtin) == 280 &&
                  offsetof(SCALCorrelationResult, pass) == 420,
              "result record layout");
#endif
