// "FlexTWValidationCancelMeasurement": asks the job's running measurement to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationCancelMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
