// "FlexTWMediaEmulationEstimate3DLUT": estimates a measured device's XYZ on a 3D-LUT grid.
#pragma once

#include "BytesProcInterface.h"

class FlexTWMediaEmulationEstimate3DLUT : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
