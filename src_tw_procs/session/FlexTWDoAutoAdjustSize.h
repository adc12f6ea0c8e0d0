// "FlexTWDoAutoAdjustSize": starts an analog monitor's picture-size adjustment and its wait.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDoAutoAdjustSize : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
