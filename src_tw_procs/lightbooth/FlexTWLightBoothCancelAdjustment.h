// "FlexTWLightBoothCancelAdjustment": asks a job's adjustment to stop.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothCancelAdjustment : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
