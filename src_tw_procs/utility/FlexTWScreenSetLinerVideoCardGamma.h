// "FlexTWScreenSetLinerVideoCardGamma": loads a linear video-card gamma table into each screen named.
#pragma once

#include "BytesProcInterface.h"

class FlexTWScreenSetLinerVideoCardGamma : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
