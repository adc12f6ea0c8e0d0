// Standard-mode monitor preparation: saves brightness, contrast and the settings it switches off.
#pragma once

#include "logic/MCInitMonitor.h"

namespace Logic {

class MCStdInitMonitor : public MCInitMonitor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
