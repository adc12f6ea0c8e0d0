// Stands for a command whose handler is not built yet: declines in both forms, sends nothing.
#pragma once

#include "ProcInterface.h"

class DeclineProc : public ProcInterface {
public:
    // True: not handled here, so the command goes on to the framework.
    bool operator()(void*, const char**, unsigned long) override { return true; }
    bool operator()(void*, const unsigned char*, unsigned long) override { return true; }
};
