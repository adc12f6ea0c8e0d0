// "FlexTWLightBoothEndAdjustment": waits for a job's adjustment to finish.
#pragma once

#include "BytesProcInterface.h"

class FlexTWLightBoothEndAdjustment : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
