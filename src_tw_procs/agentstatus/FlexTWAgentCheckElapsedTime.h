// "FlexTWAgentCheckElapsedTime": lists the monitors used at least the threshold of hours, with the hours since their
// last calibration.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentCheckElapsedTime : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
