// "FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication": reads a path and opens nothing on this platform.
#pragma once

#include "BytesProcInterface.h"

class FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
