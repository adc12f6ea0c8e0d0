// "FlexTWGamutUpdateCancelUpdate": asks a job's running gamut update to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGamutUpdateCancelUpdate : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
