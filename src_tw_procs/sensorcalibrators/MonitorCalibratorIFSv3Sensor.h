// Calibration engine for the monitor's integrated front sensor: every reading passes the patch colour to the sensor.
#pragma once

#include <cstdint>
#include <string>

#include "sensorcalibrators/BuiltInSensorCalibrator.h"
#include "sensorcalibrators/MonitorCalibratorIFSV3DelegateInterface.h"

namespace vora {

// Prepares the sensor before the run, re-cancels its black offset between the
// main steps and stores it afterwards; no black-insertion handling, no gray
// balance, a finer black-balance grid and a gamut matrix refined in two passes.
// Held by value like the base (no virtual destructor).
class MonitorCalibratorIFSv3Sensor : public BuiltInSensorCalibrator<MonitorCalibratorIFSV3DelegateInterface> {
public:
    using BuiltInSensorCalibrator::calibrate;

    MonitorCalibratorIFSv3Sensor() = default;
    MonitorCalibratorIFSv3Sensor(const std::string& serial, const std::string& product,
                                 const CPCalibrationTarget& target, const CPCalibrationThreshold& threshold,
                                 MonitorCalibratorDelegateInterface* delegate,
                                 MonitorCalibratorIFSV3DelegateInterface* sensorDelegate);

    // getCorrelationTarget(): this engine never fills it, always all zero.

    // Each throws twerror_exception with the delegate's code when it is not 0.
    void prepareSensor();
    void BlackCancel();

    int32_t calibrate() override;
    void adjustGain() override;
    colour measureColorPatch(colour patch) override;
    void measurePrimaryColors(colour* red, colour* green, colour* blue, colour* white, colour* black) override;
    void adjustBrightnessForStablePanel() override;
    bool adjustBrightnessForUnstablePanelHelper(BrightnessSetter setter, BrightnessGetter getter, long maximum,
                                                long minimum) override;
    void adjustBlackBalance() override;
    void adjustBlackLevel() override;
    void adjustGamutClippingOff() override;

    // One reading of the patch now shown, the patch colour handed to the sensor.
    virtual colour measure(colour patch);

protected:
    using MonitorCalibrator::measure;

private:
    // measure(patch) for the shared step bodies.
    PatchReader patchReader();
    // Step counts of the black grids when the target has no red curve of its own.
    unsigned tableSize() const;
};

} // namespace vora
