// "FlexTWCreateAndApplyProfile": writes a display profile and optionally makes it the display's profile.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCreateAndApplyProfile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
