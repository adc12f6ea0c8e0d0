// "FlexTWSetupMain": claims a monitor for a front end's session with its long lock and the placeholder application.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetupMain : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
