// "FlexTWCorrelationEnd": waits for a correlation job's worker and joins it.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationEnd : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
