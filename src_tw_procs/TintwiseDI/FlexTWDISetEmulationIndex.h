// "FlexTWDISetEmulationIndex": selects an emulation slot.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetEmulationIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // The using line keeps other base overloads of operator() from being hidden by this one.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
