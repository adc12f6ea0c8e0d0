// "FlexTWGetSelfCalibrationDetailResult": the detail of the monitor's one self-calibration result.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetSelfCalibrationDetailResult : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
