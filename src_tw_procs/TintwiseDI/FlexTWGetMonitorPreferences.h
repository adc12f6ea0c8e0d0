// "FlexTWGetMonitorPreferences": the monitor's Flatfield priority and key lock, under a fixed reply name.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetMonitorPreferences : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
