// "FlexTWValidationSetup": creates a validation job for the connection, with the system UI hidden, and answers its
// handle.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationSetup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
