// "FlexTWGetSignalInformation": the usage time and each input port's signal, signal information and info frame.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetSignalInformation : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
