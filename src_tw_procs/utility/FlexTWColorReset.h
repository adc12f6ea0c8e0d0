// "FlexTWColorReset": resets a monitor's colour settings.
#pragma once

#include "BytesProcInterface.h"

class FlexTWColorReset : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
