// "FlexTWGamutUpdateCleanup": optionally writes a job's results into the monitor, then deletes the job.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGamutUpdateCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
