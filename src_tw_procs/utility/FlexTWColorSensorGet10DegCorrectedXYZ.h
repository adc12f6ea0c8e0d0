// "FlexTWColorSensorGet10DegCorrectedXYZ": 10-degree correction of 2-degree-corrected measurements.
#pragma once

#include "BytesProcInterface.h"

// The status in the reply covers the whole list, so it does not tell which colour failed.
class FlexTWColorSensorGet10DegCorrectedXYZ : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
