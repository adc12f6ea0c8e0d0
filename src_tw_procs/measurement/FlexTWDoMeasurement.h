// "FlexTWDoMeasurement": starts a measurement of the monitor's primaries on the job's worker thread.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDoMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
