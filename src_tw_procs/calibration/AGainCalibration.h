// White-gain step and its oscillation guard.
#pragma once

#include <cstdint>
#include <vector>

#include "huecalc/ColourRecords.h"

// One gain matrix tried by the white-gain step.
struct MatrixHistoryData {
    int32_t count;     // how often this matrix came up
    double deltaE;     // smallest colour difference measured with it
    int16_t matrix[9]; // the monitor's direct colour matrix, integer form
};

// One brightness step seen by the white-gain step.
struct BrightnessHistoryData {
    int32_t count;
    int32_t brightness;
};

// Histories of the running gain adjustment; only the calibration thread uses them.
extern std::vector<MatrixHistoryData> g_history;
extern std::vector<BrightnessHistoryData> g_brightnesshistory;

// One gain round: true (direction 0, gains unchanged) when the measured white
// is within tolerance of the target; else moves the gains (largest becomes 1),
// sets direction (1 all up, -1 all down, 0 mixed) and returns false.
// Throws twerror_exception TWCode::kColourCalculation for degenerate primaries and
// vora::kErrorInvalidArgument when the step would not give finite gains.
bool GainCalibration(colour target, colour measured, colour red, colour green, colour blue, colour white,
                     double tolerance, double* gainR, double* gainG, double* gainB, signed char* direction);

// True when the gain rounds oscillate: the same matrix for the 20th time or a
// brightness within 1 step for the 10th time; then matrix holds the matrix
// with the smallest colour difference seen.
bool GainCalibrationOscillationCheck(colour target, colour measured, long brightness, short (*matrix)[9]);

// Empties both histories; called at the start of every gain adjustment.
void InitializeOscillationHistoryData();

// True when a has the smaller deltaE.
bool deltaE_asc(const MatrixHistoryData& a, const MatrixHistoryData& b);
