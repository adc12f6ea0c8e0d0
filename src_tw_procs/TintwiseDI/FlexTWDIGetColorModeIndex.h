// "FlexTWDIGetColorModeIndex": the current colour mode, read under the monitor's short lock when it can be had at once.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetColorModeIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
