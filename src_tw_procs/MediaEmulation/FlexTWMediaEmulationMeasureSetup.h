// "FlexTWMediaEmulationMeasureSetup": creates a device-measurement job and starts the page server it measures through.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationMeasureSetup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
