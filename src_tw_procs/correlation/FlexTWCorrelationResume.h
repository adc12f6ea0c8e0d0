// "FlexTWCorrelationResume": joins a correlation job's worker and starts it again with its last arguments.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationResume : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
