// The result of calibrating one colour mode: basic data, measurements, monitor state, profile data, emulation LUT.
#pragma once

#include <string>

#include "tw/BasicData.h"
#include "tw/MeasurementData.h"
#include "tw/MonitorParameter.h"
#include "tw/ProfileData.h"
#include "tw/property.h"

namespace tw {

class CalibrationModeResultObject {
public:
    struct emulation_lut_t {
        unsigned int Availability = 0;
        unsigned int Index = 0;
        std::string Name;
    };

    property<std::string> Type; // "Calibration" or "Standard"
    property<unsigned int> Index;
    property<std::string> Name;
    property<std::string> CalibratedTime;
    property<tw::BasicData> BasicData;
    property<tw::MeasurementData> MeasurementData;
    property<tw::MonitorParameter> MonitorParameter;
    property<tw::ProfileData> ProfileData;
    property<emulation_lut_t> EmulationLUT;
};

} // namespace tw
