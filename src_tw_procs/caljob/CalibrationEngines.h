// The calibration job's engines: which one a request runs on, its run and cancel, and its result as the job
// reports it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "calibrator/CalibrationParams.h"
#include "calibrator/CalibrationProgressPhase.h"
#include "calibrator/MonitorCalibrator.h"
#include "caljob/CalibrationRequest.h"
#include "huecalc/ColourRecords.h"
#include "sensorcalibrators/MonitorCalibratorG2Sensor.h"
#include "sensorcalibrators/MonitorCalibratorIFSv3Sensor.h"
#include "tseqbridge/MCHCalibrator.h"

class CalibrationServices;
class MCHCalibratorDelegate;

class CalibrationEngines {
public:
    // The sequence-library calibrator of a library run goes before its successor is made
    // (makeLibraryCalibrator); a cancel never sees it half-gone.
    void dropLibraryCalibrator();
    // A library calibrator for the request's monitor and sensor, reporting to delegate, with the request's target.
    void makeLibraryCalibrator(const CalibrationRequest& request, MCHCalibratorDelegate* delegate);
    // The run on the engine of sensor id; 0 or the run's code.
    int32_t calibrate(const CalibrationRequest& request, int32_t id, CalibrationServices* services);
    // After a run that returned 0: its result record, the native colours and the correlation target.
    void readResult(const CalibrationRequest& request, int32_t id, vora::CPCalibrationResultData* data,
                    colour native[4], colour* correlationTarget);
    // Tells the request's engine to stop.
    void cancel(const CalibrationRequest& request);

    // The library's code of a run as the job reports it.
    static int32_t mapLibraryResult(int32_t code);
    // The library's progress step as a phase of this job.
    static vora::CalibrationProgressPhase mapLibraryStep(MCProgress step, int32_t policy, int32_t blackType);

private:
    enum class Engine { Swing, FrontSensor, InHouse, Library };
    static Engine engineFor(int32_t id, const CalibrationRequest& request);
    void setLibraryTarget(const vora::CPCalibrationTarget& target);

    vora::MonitorCalibrator calibrator_;
    vora::MonitorCalibratorG2Sensor g2Calibrator_;
    vora::MonitorCalibratorIFSv3Sensor ifsCalibrator_;
    std::unique_ptr<MCHCalibrator> sequenceCalibrator_;
    // The engine the last run started with: a cancel goes to it without asking the sensor library
    // again (at process exit that library may already be gone).
    std::atomic<int> started_{-1};
};
