// "FlexTWProfEmu3DReset": resets the monitor's 3D LUT and answers the library's code.
#pragma once

#include "BytesProcInterface.h"

class FlexTWProfEmu3DReset : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
