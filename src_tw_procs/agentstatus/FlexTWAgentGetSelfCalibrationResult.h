// "FlexTWAgentGetSelfCalibrationResult": the last self-calibration result of the monitor's current input.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentGetSelfCalibrationResult : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
