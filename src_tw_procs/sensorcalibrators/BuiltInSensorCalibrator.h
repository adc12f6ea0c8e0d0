// The part the built-in-sensor engines share: the sensor delegate beside the base engine's, and the correlation target.
#pragma once

#include <cstdint>
#include <string>

#include "TWResultCodes.h"
#include "calibrator/MonitorCalibrator.h"
#include "huecalc/ColourRecords.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"
#include "vora/ErrorCode.h"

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

    // The delegate's storeSensor; its result is not used.
    virtual void storeSensor() { sensorDelegate->storeSensor(); }

protected:
    // A whole run: both services are needed (the run would otherwise stop at its first sensor call).
    // A monitor failure ends it with kErrorGeneral, the engine's own with its code. Whichever way
    // `steps` end, `restore(code)` puts back what the engine changed (it may turn a success into a
    // failure), then the sensor is stored unless it failed, and a cancel that came in is dropped.
    template <class Steps, class Restore>
    int32_t runWithSensor(Steps steps, Restore restore)
    {
        if (!delegate || !sensorDelegate)
            return static_cast<int32_t>(TWCode::kNotAccepted);
        int32_t code = 0;
        const auto finish = [this, &code, &restore]() {
            restore(code);
            // A sensor that could not be prepared was never taken out.
            if (static_cast<uint32_t>(code) != TWCode::kSensorFailure)
                storeSensor();
            cancelRequested = false;
        };
        try {
            steps();
        } catch (const dxerror_exception&) {
            code = static_cast<int32_t>(kErrorGeneral);
        } catch (const twerror_exception& e) {
            code = static_cast<int32_t>(e.code);
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return code;
    }

    SensorDelegate* sensorDelegate;
    colour correlationTarget;
};

} // namespace vora
