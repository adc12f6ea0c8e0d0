// "FlexTWValidationInitialize": loads a validation job with its monitor, sensor, corrections and patches.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationInitialize : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
