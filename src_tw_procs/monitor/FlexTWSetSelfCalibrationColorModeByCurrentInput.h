// "FlexTWSetSelfCalibrationColorModeByCurrentInput": switches self-calibration of the current input's colour mode on or
// off.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetSelfCalibrationColorModeByCurrentInput : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
