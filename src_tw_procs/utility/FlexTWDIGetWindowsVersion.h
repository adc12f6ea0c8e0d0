// "FlexTWDIGetWindowsVersion": the operating-system version of another platform (none here).
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetWindowsVersion : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
