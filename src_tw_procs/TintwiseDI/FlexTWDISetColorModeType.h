// "FlexTWDISetColorModeType": turns the current mode into a calibration or a standard mode and reports it.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetColorModeType : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
