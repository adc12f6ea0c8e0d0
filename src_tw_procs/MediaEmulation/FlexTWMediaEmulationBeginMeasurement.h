// "FlexTWMediaEmulationBeginMeasurement": starts a device-measurement run on the job's worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationBeginMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
