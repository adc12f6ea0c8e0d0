// "FlexTWDICompleteWizard": writes the adjustment wizard's result.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDICompleteWizard : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
