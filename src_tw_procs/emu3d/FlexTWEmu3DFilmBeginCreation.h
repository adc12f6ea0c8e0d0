// "FlexTWEmu3DFilmBeginCreation": creates and starts a film emulation job and answers its handle.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DFilmBeginCreation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
