// "FlexTWDIGetDisplayConstitution": describes the displays and the machine.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetDisplayConstitution : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
