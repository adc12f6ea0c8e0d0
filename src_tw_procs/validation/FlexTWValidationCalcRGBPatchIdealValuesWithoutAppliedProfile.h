// "FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile": ideal values from a named or described profile.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationCalcRGBPatchIdealValuesWithoutAppliedProfile : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
