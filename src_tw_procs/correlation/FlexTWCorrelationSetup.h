// "FlexTWCorrelationSetup": creates an idle correlation job for the connection and answers its handle.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCorrelationSetup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
