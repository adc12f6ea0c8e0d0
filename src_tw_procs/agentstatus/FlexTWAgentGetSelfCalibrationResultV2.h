// "FlexTWAgentGetSelfCalibrationResultV2": the last self-calibration results of every enabled self index.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentGetSelfCalibrationResultV2 : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
