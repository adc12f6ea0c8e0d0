// Preparation of the swing sensor: arm out, dark calibration with the backlight off, correlation data, position check.
#pragma once

#include "logic/MCInitSensor.h"

namespace Logic {

class MCInitSwingSensor : public MCInitSensor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
