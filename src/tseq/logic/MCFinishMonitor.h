// Base of the monitor restore steps: puts back what the preparation saved, ignoring every result.
#pragma once

#include "logic/MCLogic.h"

namespace Logic {

class MCFinishMonitor : public MCLogic {
public:
    MCFinishMonitor(MCProgress start, MCProgress end, bool cancellable) : MCLogic(start, end, cancellable) {}

protected:
    // Switches a backlight that is off back on, with its settle wait.
    static void restoreBackLight(MCCalibrator* c);
    // The uniformity compensation status, when it was read and was on.
    static void restoreFlatfieldTC(MCCalibrator* c, int32_t saved);
};

} // namespace Logic
