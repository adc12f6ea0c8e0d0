// The swing-sensor services a calibration engine asks of the calibration job.
#pragma once

#include <cstdint>

#include "huecalc/ColourRecords.h"

namespace vora {

class MonitorCalibratorG2DelegateInterface {
public:
    virtual int32_t prepareSensor() = 0;
    virtual int32_t setCorrelationData(bool keep9Points, const colour* white) = 0;
    virtual int32_t storeSensor() = 0;

protected:
    ~MonitorCalibratorG2DelegateInterface() = default;
};

} // namespace vora
