// "FlexTWDIGetDeviceNotificationSupport": whether device notifications are supported.
#pragma once

#include "BytesProcInterface.h"

// Needs no arguments: the request's bytes are ignored and the answer goes out in the reply.
class FlexTWDIGetDeviceNotificationSupport : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
