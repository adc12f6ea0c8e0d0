// "FlexTWValidationCleanup": ends and frees a validation job, its viewer closed and the system UI put back.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
