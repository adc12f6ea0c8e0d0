// Base of the monitor preparation steps: switches off what changes the picture by itself, saving it first.
#pragma once

#include "logic/MCLogic.h"

class MCRestorable;

namespace Logic {

class MCInitMonitor : public MCLogic {
public:
    MCInitMonitor() : MCLogic(2, 3, true) {}

protected:
    // Only on the models that need it; results are not checked, so it never fails.
    static void disableFlatfieldTC(MCCalibrator* c, MCRestorable* r);
    // Where supported; a failed get or set throws MCCode::MonitorFailed.
    static void disableLuminanceWarning(MCCalibrator* c, MCRestorable* r);
    static void disableHLGSystemGamma(MCCalibrator* c, MCRestorable* r);
};

} // namespace Logic
