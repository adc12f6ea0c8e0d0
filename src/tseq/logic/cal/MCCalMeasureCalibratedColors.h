// Final calibration-mode step: measures the calibrated monitor, fills the result, applies the
// advanced and HLG settings and saves the monitor's settings.
#pragma once

#include "logic/MCMeasureCalibratedColors.h"

namespace Logic {

class MCCalMeasureCalibratedColors : public MCMeasureCalibratedColors {
public:
    MCCalMeasureCalibratedColors() : MCMeasureCalibratedColors(20, 21, true) {}

    void applyAdvancedSettings(MCCalibrator* c);
    void applyHDRSettings(MCCalibrator* c);

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
