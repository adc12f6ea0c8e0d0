// "FlexTWDISetHLGSystemGammaClippingValue": turns the HLG system gamma on and sets its clipping.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetHLGSystemGammaClippingValue : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
