// "FlexTWDISetMonitorConfiguration": writes the front end's whole configuration and reports it.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetMonitorConfiguration : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
