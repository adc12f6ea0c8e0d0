// Measures the monitor's native red, green, blue, white and black before any adjustment.
#pragma once

#include "logic/MCLogic.h"

namespace Logic {

class MCMeasurePrimaryColors : public MCLogic {
public:
    MCMeasurePrimaryColors() : MCLogic(6, 7, true) {}

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
