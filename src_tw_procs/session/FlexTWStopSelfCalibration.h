// "FlexTWStopSelfCalibration": stops a running self-calibration of a monitor.
#pragma once

#include "BytesProcInterface.h"

class FlexTWStopSelfCalibration : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
