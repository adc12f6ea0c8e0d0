// "FlexTWMediaEmulationMeasureProgress": the name of the run's own progress message; from a front end it does nothing.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationMeasureProgress : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
