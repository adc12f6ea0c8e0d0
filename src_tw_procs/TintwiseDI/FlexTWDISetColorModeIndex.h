// "FlexTWDISetColorModeIndex": switches the colour mode, saving the current one first when asked.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetColorModeIndex : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
