// "FlexTWDoAutoAdjustRange": starts an analog monitor's signal-range adjustment and its wait.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDoAutoAdjustRange : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
