// Gives the integrated front sensor back: arm in, brightness improvement back to its default.
#pragma once

#include "logic/MCFinishSensor.h"

namespace Logic {

class MCFinishIFSv3 : public MCFinishSensor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
