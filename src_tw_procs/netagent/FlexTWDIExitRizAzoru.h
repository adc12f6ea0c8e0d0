// "FlexTWDIExitRizAzoru": stops and deletes the agent, then leaves the file "flag" in the named folder.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIExitRizAzoru : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
