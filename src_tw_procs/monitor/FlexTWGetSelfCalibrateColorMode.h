// "FlexTWGetSelfCalibrateColorMode": the self-calibration colour mode (1, 2 or 4) of the monitor's current input.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetSelfCalibrateColorMode : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
