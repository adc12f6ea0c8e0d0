// What the calibration-mode preparation saves besides the common state: black insertion, media emulation.
#pragma once

#include "MCRestorable.h"
#include "logic/MCMonitorUtil.h"

class MCCalRestorable : public MCRestorable {
public:
    bool blackInsertion = false;
    MCMediaEmulation mediaEmulation;
};
