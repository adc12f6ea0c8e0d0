// "FlexTWCreateTestPattern": opens the test-pattern window on a screen or on both halves of a picture-by-picture
// monitor.
#pragma once

#include "BytesProcInterface.h"

class FlexTWCreateTestPattern : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
