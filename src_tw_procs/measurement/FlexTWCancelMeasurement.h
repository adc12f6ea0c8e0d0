// "FlexTWCancelMeasurement": asks a running measurement to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCancelMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
