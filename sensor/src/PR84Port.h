// The open serial port of a colorimeter: the D2XX handle with the settings it works with and those it had at open.
#pragma once

#include "ftd2xx/ftd2xx.h"

struct PR84Port {
    int open = 0; // 1 once configured
    FT_HANDLE handle = nullptr;
    FTDCB settings{};
    FTDCB savedSettings{};
    FTTIMEOUTS timeouts{};
    FTTIMEOUTS savedTimeouts{};
    bool saved = false; // the saved copies were read
};
