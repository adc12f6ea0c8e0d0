// "FlexTWProfEmu3DCancelCreation": stops a profile-emulation job after its present row and waits for its worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWProfEmu3DCancelCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
