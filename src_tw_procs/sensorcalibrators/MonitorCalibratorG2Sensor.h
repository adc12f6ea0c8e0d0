// Calibration engine for the monitor's swing sensor: correlation data follow the white it looks at.
#pragma once

#include <cstdint>
#include <string>

#include "sensorcalibrators/BuiltInSensorCalibrator.h"
#include "sensorcalibrators/MonitorCalibratorG2DelegateInterface.h"

namespace vora {

// Tells the sensor which white it is looking at before the brightness search
// and keeps that white as the correlation target the job reads after the run.
// Reaches luminances below the lowest backlight by lowering the contrast.
// Held by value like the base (no virtual destructor).
class MonitorCalibratorG2Sensor : public BuiltInSensorCalibrator<MonitorCalibratorG2DelegateInterface> {
public:
    using BuiltInSensorCalibrator::calibrate;

    MonitorCalibratorG2Sensor() = default;
    MonitorCalibratorG2Sensor(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
                              const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate,
                              MonitorCalibratorG2DelegateInterface* sensorDelegate);

    // getCorrelationTarget(): the white of the last brightness step.

    // The delegate's prepareSensor (a non-zero code is thrown as twerror_exception), then a black patch.
    void prepareG2Sensor();
    // Throws twerror_exception with the delegate's code when it is not 0.
    void setCorrelationData(bool keep9Points, const colour* white);

    int32_t calibrate() override;
    void adjustBrightnessForStablePanel() override;
    void adjustBrightnessForUnstablePanel() override;
    void adjustGamutClippingOff() override;

private:
    // Fractions 0..1; a failure is thrown as dxerror_exception.
    void setBacklight(double fraction);
    void setContrast(double fraction);
    // The target white at the target luminance.
    colour targetWhiteAtBrightness() const;
};

} // namespace vora
