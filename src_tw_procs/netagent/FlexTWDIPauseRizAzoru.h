// "FlexTWDIPauseRizAzoru": stops the agent's work after the tick under way, until resumed.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIPauseRizAzoru : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
