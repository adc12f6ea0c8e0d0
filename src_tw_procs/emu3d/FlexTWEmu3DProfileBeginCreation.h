// "FlexTWEmu3DProfileBeginCreation": creates and starts a profile emulation job and answers its handle.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DProfileBeginCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
