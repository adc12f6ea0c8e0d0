// "FlexTWGetScreenInfo": screen and monitor sizes, picture-by-picture status and signal flag of one monitor.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetScreenInfo : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
