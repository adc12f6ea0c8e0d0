// "FlexTWApplyTarget": puts a monitor state from the front end into the monitor and writes, builds and applies its
// display profile.
#pragma once

#include "BytesProcInterface.h"

class FlexTWApplyTarget : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
