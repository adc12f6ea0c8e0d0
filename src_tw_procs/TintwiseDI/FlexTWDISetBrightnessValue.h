// "FlexTWDISetBrightnessValue": sets the brightness (cd/m2 on a candela monitor, else a percentage).
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetBrightnessValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
