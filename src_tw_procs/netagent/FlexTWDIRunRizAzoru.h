// "FlexTWDIRunRizAzoru": starts the network agent for this connection, which then gets its events.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIRunRizAzoru : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
