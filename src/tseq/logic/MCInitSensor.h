// Sensor preparation of any sensor without its own: proves the sensor sees the screen.
#pragma once

#include <memory>

#include "logic/MCLogic.h"

namespace Logic {

class MCInitSensor : public MCLogic {
public:
    MCInitSensor() : MCLogic(4, 5, true) {}
    // The preparation that fits the sensor's device id.
    static std::unique_ptr<MCInitSensor> New(int32_t deviceID);

    // Black (or, on the one model, a dark gray) and white; throws MCCode::SensorBlind when white minus dark
    // is below 10 cd/m2. Leaves the native white (and black) in the calibrator.
    static void checkPosition(MCCalibrator* c);

protected:
    void doExec(MCCalibrator* c) override;
    // Backlight on or off; a failure throws MCCode::MonitorFailed.
    static void setBackLight(MCCalibrator* c, bool on);
};

} // namespace Logic
