// "FlexTWNotifyAppStatus": the front end reports its status; answered with the platform's result.
#pragma once

#include "BytesProcInterface.h"

class FlexTWNotifyAppStatus : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
