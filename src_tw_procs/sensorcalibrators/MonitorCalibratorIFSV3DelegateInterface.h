// The front-sensor services a calibration engine asks of the calibration job.
#pragma once

#include <cstdint>

namespace vora {

class MonitorCalibratorIFSV3DelegateInterface {
public:
    virtual int32_t prepareSensor() = 0;
    virtual int32_t setCorrelationMatrix() = 0;
    virtual int32_t storeSensor() = 0;
    virtual int32_t BlackCancel() = 0;

protected:
    ~MonitorCalibratorIFSV3DelegateInterface() = default;
};

} // namespace vora
