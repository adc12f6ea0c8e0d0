// "FlexTWDICloseMainWindow": writes back the front end's choices and reports the monitor's state and usage.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDICloseMainWindow : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
