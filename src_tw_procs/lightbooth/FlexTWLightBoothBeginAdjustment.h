// "FlexTWLightBoothBeginAdjustment": starts a job's adjustment of one light box to a target luminance.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothBeginAdjustment : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
