// One self-calibration result of a monitor: of the standard mode, or of one colour mode with its measurements.
#pragma once

#include <string>

#include "tw/MeasurementData.h"
#include "utils/NetAgentNamespace.h"

namespace tw {
namespace rizazoru {
namespace data {

class SelfCalibrationResultObject {
public:
    SelfCalibrationResultObject() = default;
    SelfCalibrationResultObject(const SelfCalibrationResultObject& other) = default;
    // Copies every field; the measurements with their version numbers, flags and list.
    SelfCalibrationResultObject& operator=(const SelfCalibrationResultObject& other);

    // True: the standard mode's result, which has no Index, TargetID or measurements.
    bool StandardMode = false;
    unsigned int Index = 0;
    // 1 when the target is enabled in the monitor.
    unsigned int Availability = 0;
    unsigned int TargetID = 0;
    // Sortable date-time text, empty when the monitor gives none.
    std::string Date;
    unsigned int UsageTime = 0;
    // The monitor's self-calibration error code, 0 for success.
    unsigned int ResultCode = 0;
    tw::MeasurementData MeasurementData;
};

} // namespace data
} // namespace rizazoru
} // namespace tw
