// "FlexTWValidationPreparePatch": places the job's viewer window and opens the document it shows patches in.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationPreparePatch : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
