// "FlexTWCalibrationEnd": waits until the calibration job's run has returned and reclaims its thread.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCalibrationEnd : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
