// "FlexTWFinishMain": stores the calibrated state and writes the self-calibration or self-correction targets and
// correlation data.
#pragma once

#include "BytesProcInterface.h"

class FlexTWFinishMain : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
