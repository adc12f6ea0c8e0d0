// "FlexTWValidationCalcRGBPatchIdealValues": ideal values of RGB patches from the profile applied to a monitor's
// screen.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationCalcRGBPatchIdealValues : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
