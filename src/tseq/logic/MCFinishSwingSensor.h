// Gives the swing sensor back: correlation data reset, arm in.
#pragma once

#include "logic/MCFinishSensor.h"

namespace Logic {

class MCFinishSwingSensor : public MCFinishSensor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
