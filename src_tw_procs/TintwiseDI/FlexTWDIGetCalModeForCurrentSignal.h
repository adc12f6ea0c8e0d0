// "FlexTWDIGetCalModeForCurrentSignal": the preset mode that fits the current input signal.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetCalModeForCurrentSignal : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
