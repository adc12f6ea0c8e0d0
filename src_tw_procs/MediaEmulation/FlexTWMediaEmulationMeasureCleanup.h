// "FlexTWMediaEmulationMeasureCleanup": stops a device-measurement job's run and page server and frees the job.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationMeasureCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
