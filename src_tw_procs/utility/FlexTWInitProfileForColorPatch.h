// "FlexTWInitProfileForColorPatch": installs the colour-patch profile on a screen.
#pragma once

#include "BytesProcInterface.h"

class FlexTWInitProfileForColorPatch : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
