// "FlexTWSetLoginItem": adds or removes the product's login item.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetLoginItem : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
