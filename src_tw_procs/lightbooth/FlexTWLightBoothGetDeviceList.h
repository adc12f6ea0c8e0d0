// "FlexTWLightBoothGetDeviceList": lists the light boxes found now.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothGetDeviceList : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
