// "FlexTWDIGetCorrelationInfo": which reference sensor the built-in sensor is correlated with, and when.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIGetCorrelationInfo : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
