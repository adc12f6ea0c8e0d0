// Standard-mode restore: brightness, contrast and settings back (unless kept), colour state, colour disable off.
#pragma once

#include "logic/MCFinishMonitor.h"

namespace Logic {

class MCStdFinishMonitor : public MCFinishMonitor {
public:
    MCStdFinishMonitor() : MCFinishMonitor(24, 25, false) {}

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
