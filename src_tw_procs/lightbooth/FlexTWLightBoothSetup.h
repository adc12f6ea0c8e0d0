// "FlexTWLightBoothSetup": creates a light-booth job for the connection and lists the light boxes.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothSetup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
