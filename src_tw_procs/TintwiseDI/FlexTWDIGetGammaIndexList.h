// "FlexTWDIGetGammaIndexList": the gammas the monitor offers.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetGammaIndexList : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
