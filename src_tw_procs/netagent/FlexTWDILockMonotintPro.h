// "FlexTWDILockMonotintPro": takes the lock shared with the maker's other colour-adjustment product.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDILockMonotintPro : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
