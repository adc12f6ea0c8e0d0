// "FlexTWProfEmu3DCleanupCreation": frees a profile-emulation job of the connection, stopping its worker first.
#pragma once

#include "BytesProcInterface.h"

class FlexTWProfEmu3DCleanupCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
