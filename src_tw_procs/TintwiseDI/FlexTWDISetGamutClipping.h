// "FlexTWDISetGamutClipping": switches gamut clipping.
#pragma once

#include "BytesProcInterface.h"

class FlexTWDISetGamutClipping : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    // Other operator() overloads of the base stay visible beside this override through the using
    // line.
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
