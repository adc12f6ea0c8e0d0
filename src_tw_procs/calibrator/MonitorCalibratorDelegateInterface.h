// The measurement and patch service a calibration engine runs on (implemented by the calibration job).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "calibrator/CalibrationProgressPhase.h"
#include "huecalc/ColourRecords.h"

namespace vora {

// Every operation but progress and isJETISensor answers 0 for success or a failure code.
class MonitorCalibratorDelegateInterface {
public:
    virtual bool progress(CalibrationProgressPhase phase, int a, int b, const colour& patch,
                          const colour& measured) = 0;
    virtual int32_t measureWhiteWithIFS(colour* white) = 0;
    virtual int32_t showColorPatch(const colour* patch) = 0;
    virtual int32_t measureXYZ(colour* result) = 0;
    virtual int32_t measureXYZ(colour patch, colour* result) = 0;
    virtual int32_t SetMeasurementTime(colour patch, int* time, std::vector<std::pair<double, double>> history,
                                       double luminance) = 0;
    virtual int32_t ResetMeasurementTime(int* time) = 0;
    virtual int32_t SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>& history) = 0;
    virtual int32_t SetSync() = 0;
    virtual bool isJETISensor() = 0;

protected:
    ~MonitorCalibratorDelegateInterface() = default;
};

} // namespace vora
