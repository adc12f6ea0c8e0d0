// "FlexTWDIInitializeWizard": prepares the monitor for the adjustment wizard and reports its adjustable state.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIInitializeWizard : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
