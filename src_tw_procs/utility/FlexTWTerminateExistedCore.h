// "FlexTWTerminateExistedCore": ends other copies of the core host.
#pragma once

#include "BytesProcInterface.h"

class FlexTWTerminateExistedCore : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
