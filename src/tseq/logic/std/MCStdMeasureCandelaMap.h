// Standard-mode sub-step: the white measured at each brightness ratio of the candela-map target.
#pragma once

#include "logic/MCLogic.h"

namespace Logic {

class MCStdMeasureCandelaMap : public MCLogic {
public:
    MCStdMeasureCandelaMap() : MCLogic(0x8002, 0x8003, true) {}

    static void prepareBuiltInSensor(MCCalibrator* c);

protected:
    void doExec(MCCalibrator* c) override;
};

} // namespace Logic
