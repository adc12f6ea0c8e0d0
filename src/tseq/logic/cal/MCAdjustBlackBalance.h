// Black step aiming at a black colour: an offset of its own for each channel.
#pragma once

#include "logic/cal/MCAdjustBlack.h"

namespace Logic {

class MCAdjustBlackBalance : public MCAdjustBlack {
public:
    // True when within precision; otherwise new offsets (quantised to 0.045 / N steps when asked).
    bool adjustBlackBalance(MCCalibrator* c, const colour& target, const PrimaryColours& calibrated, bool quantize,
                            double* offsetR, double* offsetG, double* offsetB) const;

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
