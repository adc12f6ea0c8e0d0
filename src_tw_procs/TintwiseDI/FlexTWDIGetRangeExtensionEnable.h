// "FlexTWDIGetRangeExtensionEnable": whether the monitor's range extension is on.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetRangeExtensionEnable : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
