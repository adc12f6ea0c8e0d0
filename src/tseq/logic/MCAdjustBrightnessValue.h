// Brightness step of the value kind: searches the brightness that gives the target luminance.
#pragma once

#include "logic/MCAdjustBrightness.h"

namespace Logic {

class MCAdjustBrightnessValue : public MCAdjustBrightness {
protected:
    bool doAdjustBrightness(MCCalibrator* c) override;

    // The one model whose luminance drifts after a change is checked for stability.
    bool isStabilityCheckRequired(MCCalibrator* c) const;
    bool adjustBrightness(MCCalibrator* c, colour* measured);
    bool checkBrightnessStability(MCCalibrator* c, colour* measured);
    // Below the lowest brightness a swing sensor's monitor is dimmed further by the contrast.
    bool adjustContrastForSwingSensor(MCCalibrator* c);
    long searchOverBrightness(MCCalibrator* c, colour* measured, long max, long step, double target);
    long searchUnderBrightness(MCCalibrator* c, colour* measured, long min, long step, double target);
    bool adjustBrightnessInRange(MCCalibrator* c, colour* measured, long min, long max, long high, long low,
                                 double target);

private:
    // One setting's settling: six seconds after a large jump on a monitor that recompensates, else one.
    void settle(MCCalibrator* c, bool largeJump);
};

} // namespace Logic
