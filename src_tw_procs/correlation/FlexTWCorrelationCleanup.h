// "FlexTWCorrelationCleanup": stops, joins and frees a correlation job.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
