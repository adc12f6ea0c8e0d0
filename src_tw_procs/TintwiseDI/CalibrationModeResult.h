// The monitor state calibration produced for one calibration colour mode, as the front end holds it.
#pragma once

#include <cstdint>
#include <string>

#include "MonitorParameter.h"

class CalibrationModeResult {
public:
    CalibrationModeResult() = default;

    // Five leading items, then the monitor parameter only when the result is valid and has one. False
    // when the parameter's table count is more than the bytes left can hold (nothing of it taken).
    bool readFromBytes(vora::FlexByteArray& bytes);

    bool valid = true;
    int32_t index = 0;
    std::string name;
    bool emulationLUT = false;
    bool hasMonitorParameter = false;
    MonitorParameter monitorParameter;
};
