// Final standard-mode step: primaries, maximum-luminance white and candela map, written into the monitor.
#pragma once

#include "logic/MCMeasureCalibratedColors.h"

namespace Logic {

class MCStdMeasureCalibratedColors : public MCMeasureCalibratedColors {
public:
    MCStdMeasureCalibratedColors() : MCMeasureCalibratedColors(20, 21, true) {}

    // True when x and y of red, green, blue and white are all at least minimum.
    bool checkChromaticityRange(const PrimaryColours& p, double minimum) const;

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
