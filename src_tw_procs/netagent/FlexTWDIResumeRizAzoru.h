// "FlexTWDIResumeRizAzoru": lets a paused agent work again.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIResumeRizAzoru : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
