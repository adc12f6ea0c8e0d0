// Preparation of the integrated front sensor (third generation): arm out, black cancel, position check.
#pragma once

#include "logic/MCInitSensor.h"

namespace Logic {

class MCInitIFSv3 : public MCInitSensor {
protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
