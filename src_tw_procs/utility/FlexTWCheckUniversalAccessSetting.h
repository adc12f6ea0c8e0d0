// "FlexTWCheckUniversalAccessSetting": the display-related accessibility setting in force.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCheckUniversalAccessSetting : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
