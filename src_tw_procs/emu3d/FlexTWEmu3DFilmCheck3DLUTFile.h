// "FlexTWEmu3DFilmCheck3DLUTFile": the emulation library's verdict on a film 3D-LUT file.
#pragma once

#include "BytesProcInterface.h"

class FlexTWEmu3DFilmCheck3DLUTFile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
