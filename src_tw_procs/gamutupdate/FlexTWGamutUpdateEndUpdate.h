// "FlexTWGamutUpdateEndUpdate": waits for a job's gamut update to finish.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGamutUpdateEndUpdate : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
