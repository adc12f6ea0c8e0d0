// Calibration-mode restore: backlight on, the saved user settings back, the saved state released.
#pragma once

#include "logic/MCFinishMonitor.h"

namespace Logic {

class MCCalFinishMonitor : public MCFinishMonitor {
public:
    MCCalFinishMonitor() : MCFinishMonitor(24, 25, false) {}

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
