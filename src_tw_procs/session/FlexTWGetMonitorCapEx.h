// "FlexTWGetMonitorCapEx": one monitor's extended capabilities in one reply.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetMonitorCapEx : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
