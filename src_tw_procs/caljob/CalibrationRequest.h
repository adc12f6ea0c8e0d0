// One calibration request as the job holds it for a run: sensor, monitor, display, target and precision limits.
#pragma once

#include <cstdint>
#include <string>

#include "calibrator/CalibrationParams.h"

struct CalibrationRequest {
    SensorParams sensor;
    std::string serial, product, displayId;
    vora::CPCalibrationTarget target;
    vora::CPCalibrationThreshold threshold;

    // The sensor's device ID, asked of the measurement-device library on every call.
    int32_t deviceID() const;
    // Runs on the calibration-sequence library: a library model measured by neither built-in sensor.
    bool usesLibrary() const;
    bool libraryModel() const { return isLibraryModel(product); }

    static bool isLibraryModel(const std::string& product) { return product == "RK119" || product == "RK120"; }
    static bool isSwing(int32_t id) { return id == 9 || id == 301; }
    static bool isBuiltInOrSwing(int32_t id) { return id == 9 || id == 301 || id == 304 || id == 305; }
    // Sensors whose integration time follows the patch's luminance.
    static bool isTimed(int32_t id) { return id == 5 || id == 7 || id == 12 || id == 13 || id == 17 || id == 18; }
    // Whether the job can calibrate towards that target.
    static bool validTarget(const vora::CPCalibrationTarget& target);
};
