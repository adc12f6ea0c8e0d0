// "FlexTWMediaEmulationGetColorPatches": lists the patches a device measurement shows.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationGetColorPatches : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
