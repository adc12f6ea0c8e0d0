// "FlexTWMediaEmulationMeasureCancelMeasurement": stops a device-measurement run after the patch it is on.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationMeasureCancelMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
