// "FlexTWMediaEmulationEndMeasurement": waits for a device-measurement run to finish and joins its worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationEndMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
