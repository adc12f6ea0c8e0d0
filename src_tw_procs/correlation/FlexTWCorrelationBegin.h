// "FlexTWCorrelationBegin": starts a correlation job's worker on the two sensors and the monitor given.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationBegin : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
