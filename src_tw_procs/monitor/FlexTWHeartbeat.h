// "FlexTWHeartbeat": keeps the named monitor's keys, ambient sensing and compensation, and every monitor's
// self-calibration, as the front end asks.
#pragma once

#include "BytesProcInterface.h"

class FlexTWHeartbeat : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
