// "FlexTWDISetHLGSystemGammaValue": turns the HLG system gamma on and sets its value.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetHLGSystemGammaValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
