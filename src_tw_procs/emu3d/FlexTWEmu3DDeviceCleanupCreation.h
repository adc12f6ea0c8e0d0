// "FlexTWEmu3DDeviceCleanupCreation": waits for an emulation job of the connection and frees it.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DDeviceCleanupCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
