// "FlexTWReleaseTestPattern": closes the test-pattern window.
#pragma once

#include "BytesProcInterface.h"

// Takes no arguments, so a caller cannot choose which pattern is released.
class FlexTWReleaseTestPattern : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
