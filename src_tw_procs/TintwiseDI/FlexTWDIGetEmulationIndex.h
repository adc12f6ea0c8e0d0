// "FlexTWDIGetEmulationIndex": the selected emulation slot (-1 for none).
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetEmulationIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
