// Base of the command handlers whose arguments come as one byte array.
#pragma once

#include <exception>

#include "ProcInterface.h"

class BytesProcInterface : public ProcInterface {
public:
    using ProcInterface::operator();

    // Not a form these commands accept.
    bool operator()(void*, const char**, unsigned long) override { throw std::exception(); }
};
