// "FlexTWDIOpenMainWindow": writes the front end's configuration or reads the monitor's, and reports mode,
// configuration and self-calibration results.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIOpenMainWindow : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
