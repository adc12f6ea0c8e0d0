// "FlexTWRemoveProfile": removes a profile from a display.
#pragma once

#include "BytesProcInterface.h"

class FlexTWRemoveProfile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
