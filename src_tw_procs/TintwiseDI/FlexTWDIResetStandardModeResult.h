// "FlexTWDIResetStandardModeResult": deselects the self-calibration target and clears the stored result's error.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDIResetStandardModeResult : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
