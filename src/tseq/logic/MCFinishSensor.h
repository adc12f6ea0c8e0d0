// Gives the sensor back after the calibration; the plain kind has nothing to do. Never fails.
#pragma once

#include <memory>

#include "logic/MCLogic.h"

namespace Logic {

class MCFinishSensor : public MCLogic {
public:
    MCFinishSensor() : MCLogic(22, 23, false) {}
    // The finishing step that fits the sensor's device id.
    static std::unique_ptr<MCFinishSensor> New(int32_t deviceID);

protected:
    void doExec(MCCalibrator*) override {}
};

} // namespace Logic
