// "FlexTWOpenFileUsingDefaultApplication": opens a document of the system's own folders with the desktop's opener.
#pragma once

#include "BytesProcInterface.h"

class FlexTWOpenFileUsingDefaultApplication : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
