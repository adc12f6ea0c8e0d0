// "FlexTWSetMonitorPreferences": changes the Flatfield priority and key lock where they differ, under a fixed reply
// name.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetMonitorPreferences : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
