// "FlexTWDISetGammaValue": sets the gamma by index and turns the HLG system gamma off unless the index is the HLG one.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetGammaValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
