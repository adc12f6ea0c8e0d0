// "FlexTWGetBackLightAndSelfCorrectionState": the monitor's self-correction flag and backlight lighting time.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetBackLightAndSelfCorrectionState : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
