// "FlexTWCleanup": the end of a session: its locks, the measure log.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCleanup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
