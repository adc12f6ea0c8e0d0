// "FlexTWGetLimitedRange": the monitor's input signal range and its range-extension setting.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetLimitedRange : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
