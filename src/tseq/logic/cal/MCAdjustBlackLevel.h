// Black step aiming at a black luminance: one offset for all three channels, in steps of 0.045 / N.
#pragma once

#include "logic/cal/MCAdjustBlack.h"

namespace Logic {

class MCAdjustBlackLevel : public MCAdjustBlack {
public:
    // True when done (within precision, or no room left); otherwise a new offset.
    bool adjustBlackLevel(MCCalibrator* c, double targetY, double measuredY, double whiteY, double* offset) const;

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
