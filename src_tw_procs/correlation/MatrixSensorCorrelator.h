// The outside library's matrix correlator of one monitor's built-in sensor.
#pragma once

#include <string>

#include "correlation/SensorCorrelatorBase.h"

namespace vora::scal {

class MatrixSensorCorrelator : public SensorCorrelatorBase {
public:
    // std::invalid_argument when the library makes no correlator.
    MatrixSensorCorrelator(const std::string& serial, const std::string& product, void* builtinSensor, void* reserved);
};

} // namespace vora::scal
