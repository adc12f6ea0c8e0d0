// "FlexTWTerminateTW5Agent": asks the previous generation's agent to quit.
#pragma once

#include "BytesProcInterface.h"

class FlexTWTerminateTW5Agent : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
