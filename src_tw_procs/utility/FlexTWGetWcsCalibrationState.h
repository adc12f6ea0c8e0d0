// "FlexTWGetWcsCalibrationState": the system's own display-calibration state (always off here).
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetWcsCalibrationState : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
