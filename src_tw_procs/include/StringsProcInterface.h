// Base of the command handlers whose arguments come as a list of strings.
#pragma once

#include <exception>

#include "ProcInterface.h"

class StringsProcInterface : public ProcInterface {
public:
    using ProcInterface::operator();

    // Not a form these commands accept.
    bool operator()(void*, const unsigned char*, unsigned long) override { throw std::exception(); }
};
