// First colour-matrix gain that puts the monitor's white near the target white before the white step.
#pragma once

#include "logic/MCLogic.h"

namespace Logic {

class MCInitGain : public MCLogic {
public:
    MCInitGain() : MCLogic(8, 9, true) {}

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
