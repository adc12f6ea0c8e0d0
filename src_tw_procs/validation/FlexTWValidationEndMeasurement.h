// "FlexTWValidationEndMeasurement": joins the job's worker.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationEndMeasurement : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // Returns false whether or not a job was found, and lets no exception out.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
