// "FlexTWValidationCleanupViewer": closes the job's viewer document, quitting the viewer when it has no other.
#pragma once

#include "BytesProcInterface.h"

class FlexTWValidationCleanupViewer : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
