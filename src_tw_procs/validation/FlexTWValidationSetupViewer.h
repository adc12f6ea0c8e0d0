// "FlexTWValidationSetupViewer": starts the job's document viewer and answers whether it runs and which release.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationSetupViewer : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
