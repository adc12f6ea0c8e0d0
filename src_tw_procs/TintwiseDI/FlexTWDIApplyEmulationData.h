// "FlexTWDIApplyEmulationData": stores a whole emulation (3D LUT and tone tables) in an emulation slot.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIApplyEmulationData : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
