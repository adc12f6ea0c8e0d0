// "FlexTWGamutUpdateRollback": returns a monitor's chromaticities and maximum luminance to the factory values.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGamutUpdateRollback : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
