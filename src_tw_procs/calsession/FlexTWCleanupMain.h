// "FlexTWCleanupMain": quits the placeholder application and gives the session's long lock back.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCleanupMain : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
