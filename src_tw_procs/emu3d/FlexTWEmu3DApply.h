// "FlexTWEmu3DApply": loads emulation data the front end sends into the monitor and answers the library's result.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DApply : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
