// "FlexTWEmu3DDeviceBeginCreation": creates and starts a device emulation job and answers its handle.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DDeviceBeginCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
