// "FlexTWGetICCProfiles": the profiles installed on the system, from the shared list.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetICCProfiles : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
