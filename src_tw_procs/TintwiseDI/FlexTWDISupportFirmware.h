// "FlexTWDISupportFirmware": whether the monitor's firmware is new enough for the front end.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISupportFirmware : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
