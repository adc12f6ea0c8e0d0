// "FlexTWAgentCheckVideoCardGammaIsLiner": lists the monitors whose display's video-card gamma is not a straight line.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentCheckVideoCardGammaIsLiner : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
