// Calibration engine for the monitor's swing sensor: correlation data follow the white it looks at.
#pragma once

#include <cstdint>
#include <string>

#include "calibrator/MonitorCalibrator.h"
#include "sensorcalibrators/MonitorCalibratorG2DelegateInterface.h"

namespace vora {

// Tells the sensor which white it is looking at before the brightness search
// and keeps that white as the correlation target the job reads after the run.
// Reaches luminances below the lowest backlight by lowering the contrast.
// Held by value like the base (no virtual destructor).
class MonitorCalibratorG2Sensor : public MonitorCalibrator {
public:
    MonitorCalibratorG2Sensor();
    MonitorCalibratorG2Sensor(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
                              const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate,
                              MonitorCalibratorG2DelegateInterface* sensorDelegate);

    // The base init (throws dxerror_exception TWCode::kMonitorFailure for a refused target), then the sensor delegate.
    void init(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
              const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate,
              MonitorCalibratorG2DelegateInterface* sensorDelegate);
    // init, then the whole run; 0 or a failure code (TWCode::kMonitorFailure for a refused target).
    int32_t calibrate(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
                      const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate,
                      MonitorCalibratorG2DelegateInterface* sensorDelegate);

    // The white of the last brightness step.
    colour getCorrelationTarget() const;

    // The delegate's prepareSensor (a non-zero code is thrown as twerror_exception), then a black patch.
    void prepareG2Sensor();
    // Throws twerror_exception with the delegate's code when it is not 0.
    void setCorrelationData(bool keep9Points, const colour* white);

    int32_t calibrate() override;
    void adjustBrightnessForStablePanel() override;
    void adjustBrightnessForUnstablePanel() override;
    void adjustGamutClippingOff() override;

protected:
    MonitorCalibratorG2DelegateInterface* sensorDelegate;
    colour correlationTarget;

private:
    // Fractions 0..1; a failure is thrown as dxerror_exception.
    void setBacklight(double fraction);
    void setContrast(double fraction);
    // The target white at the target luminance.
    colour targetWhiteAtBrightness() const;
};

} // namespace vora
