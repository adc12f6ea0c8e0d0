// "FlexTWDISetGamutValue": sets the gamut by index.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetGamutValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
