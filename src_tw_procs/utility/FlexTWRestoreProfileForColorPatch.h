// "FlexTWRestoreProfileForColorPatch": puts back the profile the colour-patch profile replaced.
#pragma once

#include "BytesProcInterface.h"

class FlexTWRestoreProfileForColorPatch : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
