// "FlexTWCancelCalibration": asks the running calibration to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCancelCalibration : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
