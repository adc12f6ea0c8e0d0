// "FlexTWMediaEmulationMeasureComplete": the name of the run's own completion message; from a front end it does
// nothing.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationMeasureComplete : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
