// "FlexTWGamutUpdateBeginUpdate": prepares a job's gamut update and starts it on the job's worker thread.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGamutUpdateBeginUpdate : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
