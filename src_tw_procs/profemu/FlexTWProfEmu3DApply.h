// "FlexTWProfEmu3DApply": loads a profile-emulation table into the monitor and answers under the monitor's name.
#pragma once

#include "BytesProcInterface.h"

class FlexTWProfEmu3DApply : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
