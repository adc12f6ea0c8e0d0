// "FlexTWOpenUniversalAccessPreferencePanel": opens the accessibility settings.
#pragma once

#include "BytesProcInterface.h"

// The request carries no arguments, and the reply tells whether the panel call reported success.
class FlexTWOpenUniversalAccessPreferencePanel : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
