// "FlexTWCorrelationCancel": asks a correlation job's running (or paused) correlation to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationCancel : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
