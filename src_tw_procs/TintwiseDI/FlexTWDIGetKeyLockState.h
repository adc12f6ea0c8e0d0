// "FlexTWDIGetKeyLockState": the monitor's key lock.
#pragma once

#include "BytesProcInterface.h"

// The using-declaration keeps any other operator() of the base from being hidden by this override.
class FlexTWDIGetKeyLockState : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
