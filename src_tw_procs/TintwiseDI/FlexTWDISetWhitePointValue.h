// "FlexTWDISetWhitePointValue": sets the white point by index.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetWhitePointValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
