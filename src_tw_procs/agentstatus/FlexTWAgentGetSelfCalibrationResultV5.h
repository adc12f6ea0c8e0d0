// "FlexTWAgentGetSelfCalibrationResultV5": the last fifth-generation self-calibration results of every enabled self
// index.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentGetSelfCalibrationResultV5 : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
