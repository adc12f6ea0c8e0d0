// The part the built-in-sensor engines share: the sensor delegate beside the base engine's, and the correlation target.
#pragma once

#include <cstdint>
#include <string>

#include "TWResultCodes.h"
#include "calibrator/MonitorCalibrator.h"
#include "huecalc/ColourRecords.h"
#include "twbase/dxerror_exception.h"

namespace vora {

// SensorDelegate is the job's interface for the engine's kind of sensor. Held by value like the
// base (no virtual destructor). An engine that overrides calibrate() brings the six-argument form
// back into scope with `using BuiltInSensorCalibrator<...>::calibrate;`.
template <class SensorDelegate>
class BuiltInSensorCalibrator : public MonitorCalibrator {
public:
    BuiltInSensorCalibrator() : MonitorCalibrator(), sensorDelegate(nullptr), correlationTarget{} {}

    // The base init (throws dxerror_exception TWCode::kMonitorFailure for a refused target), then the sensor delegate.
    void init(const std::string& serial_, const std::string& product_, const CPCalibrationTarget& target_,
              const CPCalibrationThreshold& threshold_, MonitorCalibratorDelegateInterface* delegate_,
              SensorDelegate* sensorDelegate_)
    {
        MonitorCalibrator::init(serial_, product_, target_, threshold_, delegate_);
        sensorDelegate = sensorDelegate_;
    }

    // init, then the whole run; 0 or a failure code (TWCode::kMonitorFailure for a refused target).
    int32_t calibrate(const std::string& serial_, const std::string& product_, const CPCalibrationTarget& target_,
                      const CPCalibrationThreshold& threshold_, MonitorCalibratorDelegateInterface* delegate_,
                      SensorDelegate* sensorDelegate_)
    {
        try {
            init(serial_, product_, target_, threshold_, delegate_, sensorDelegate_);
        } catch (const dxerror_exception&) {
            return static_cast<int32_t>(TWCode::kMonitorFailure);
        }
        return calibrate();
    }

    int32_t calibrate() override = 0;

    // The white the sensor was last told it looks at; all zero for an engine that never tells it.
    colour getCorrelationTarget() const { return correlationTarget; }

protected:
    SensorDelegate* sensorDelegate;
    colour correlationTarget;
};

} // namespace vora
