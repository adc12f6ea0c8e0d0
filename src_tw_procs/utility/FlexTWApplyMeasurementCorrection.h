// "FlexTWApplyMeasurementCorrection": selects the correction a colour sensor measures with.
#pragma once

#include "BytesProcInterface.h"

class FlexTWApplyMeasurementCorrection : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
