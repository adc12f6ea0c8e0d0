// Brightness search: steps the brightness ratio towards a target luminance over the measurements so far.
#pragma once

#include <vector>

// One brightness measurement.
struct ABrightnessRecord {
    double ratio;     // brightness setting, 0..1
    double luminance; // measured Y, cd/m2
};

// True when a has the lower luminance.
bool Records_compare(const ABrightnessRecord& a, const ABrightnessRecord& b);

// Adds current to history (sorted by luminance afterwards) and returns the next ratio to try.
double CalcNewBrightnessRatio(double target, ABrightnessRecord current, std::vector<ABrightnessRecord>& history);

// One step: true when finished (ratio unchanged), else *ratio holds the next
// ratio in [0, 1]. Throws twerror_exception vora::kErrorInvalidArgument for non-finite input.
bool BrightnessCalibration(double target, double measured, double tolerance, std::vector<ABrightnessRecord>& history,
                           double* ratio);
