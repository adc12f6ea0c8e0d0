// "FlexTWProfEmu3DBeginCreation": creates a profile-emulation job, answers its handle and starts its worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWProfEmu3DBeginCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
