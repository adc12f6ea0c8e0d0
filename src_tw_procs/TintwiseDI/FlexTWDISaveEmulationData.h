// "FlexTWDISaveEmulationData": stores the selected emulation slot's data.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISaveEmulationData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
