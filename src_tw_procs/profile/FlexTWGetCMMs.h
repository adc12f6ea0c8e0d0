// "FlexTWGetCMMs": the installed colour-management modules.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetCMMs : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // Ignores the request bytes, so an empty request is answered like any other one.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
