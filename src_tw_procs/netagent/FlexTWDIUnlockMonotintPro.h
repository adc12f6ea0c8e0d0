// "FlexTWDIUnlockMonotintPro": gives that shared lock back.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIUnlockMonotintPro : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
