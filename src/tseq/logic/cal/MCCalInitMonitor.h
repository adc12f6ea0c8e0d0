// Calibration-mode monitor preparation: neutral picture, saved user settings, identity matrices, a 2.2 LUT.
#pragma once

#include "logic/MCInitMonitor.h"

namespace Logic {

class MCCalInitMonitor : public MCInitMonitor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
