// Preparation of the second-generation front sensor: arm out, backlight-off black, black cancel, position check.
#pragma once

#include "logic/MCInitSensor.h"

namespace Logic {

class MCInitSSv2 : public MCInitSensor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
