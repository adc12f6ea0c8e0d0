// "FlexTWDIResetEmulationData": resets the emulation data.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIResetEmulationData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // Declaring this override would hide other operator() overloads of the base; the using line
    // keeps them visible.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
