// "FlexTWDISetMonitorParameter": writes the monitor's adjustable state.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetMonitorParameter : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
