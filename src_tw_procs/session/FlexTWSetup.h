// "FlexTWSetup": edition, data folder, lock library and number separators at the start of a session.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetup : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
