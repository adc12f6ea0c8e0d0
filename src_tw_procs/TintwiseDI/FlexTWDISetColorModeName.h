// "FlexTWDISetColorModeName": renames a colour mode.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetColorModeName : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // Without the using line above, this override would hide other operator() overloads of the
    // base.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
