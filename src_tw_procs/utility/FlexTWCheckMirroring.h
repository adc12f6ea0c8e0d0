// "FlexTWCheckMirroring": whether any of the screens named belongs to a mirror set.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCheckMirroring : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
