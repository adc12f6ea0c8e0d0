// "FlexTWValidationBeginMeasurement": starts the job's measurement on its worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationBeginMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
