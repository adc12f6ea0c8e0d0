// "FlexTWGetICCProfileDesc": description, class and colour space of one profile.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetICCProfileDesc : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
