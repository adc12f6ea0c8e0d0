// "FlexTWAgentCheckSignalMatching": lists the monitors whose input signal does not suit their colour mode.
#pragma once

#include "BytesProcInterface.h"

class FlexTWAgentCheckSignalMatching : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
