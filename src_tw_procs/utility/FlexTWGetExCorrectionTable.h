// "FlexTWGetExCorrectionTable": the extra corrections of a colour sensor and the one selected.
#pragma once

#include "BytesProcInterface.h"

class FlexTWGetExCorrectionTable : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
