// "FlexTWLightBoothCleanup": frees a light-booth job of the connection.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
