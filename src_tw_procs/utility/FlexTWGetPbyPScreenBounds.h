// "FlexTWGetPbyPScreenBounds": picture-by-picture status and combined rectangle of a monitor.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetPbyPScreenBounds : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
