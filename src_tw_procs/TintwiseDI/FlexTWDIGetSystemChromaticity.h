// "FlexTWDIGetSystemChromaticity": the chromaticities of the monitor's red, green, blue and white.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetSystemChromaticity : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
