// "FlexTWSetFilePermission": permission bits of a file of the data folders.
#pragma once

#include "BytesProcInterface.h"

class FlexTWSetFilePermission : public BytesProcInterface {
public:
    using BytesProcInterface::operator();
    bool operator()(void* mediator, const unsigned char* data, unsigned long len) override;
};
