// The process's calibration job: one run at a time from begin to end, on a worker that prepares the screen, runs
// the request's engine and reports its completion.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "TWResultCodes.h"
#include "calibrator/CalibrationParams.h"
#include "calibrator/CalibrationProgressPhase.h"
#include "calibrator/MonitorCalibrator.h"
#include "calibrator/MonitorCalibratorDelegateInterface.h"
#include "caljob/CalibrationEngines.h"
#include "caljob/CalibrationServices.h"
#include "caljob/ConnectionHandle.h"
#include "huecalc/ColourRecords.h"
#include "sensorcalibrators/MonitorCalibratorG2DelegateInterface.h"
#include "sensorcalibrators/MonitorCalibratorG2Sensor.h"
#include "sensorcalibrators/MonitorCalibratorIFSV3DelegateInterface.h"
#include "sensorcalibrators/MonitorCalibratorIFSv3Sensor.h"
#include "tseqbridge/MCHCalibrator.h"
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

// The services first, at offset 0: a pointer to one of their members taken through this class then calls on
// the whole job, as the sanitizer's type check wants.
class CalibrationThread : public CalibrationServices, public vora::ThreadDelegateInterface {
public:
    CalibrationThread();
    ~CalibrationThread() override;

    // Copies the request and starts the worker: 0; TWCode::kBusy (nothing changed) before the last run was
    // ended, unless that run has finished and its connection has ended (then it is joined here);
    // TWCode::kMonitorFailure for a target the job cannot calibrate towards; vora::kErrorGeneral without a worker.
    int32_t begin(void* mediator, const SensorParams& sensor, const std::string& serial, const std::string& product,
                  const vora::CPCalibrationTarget& target, const vora::CPCalibrationThreshold& threshold,
                  const std::string& displayId);
    // The request alone, without a run (begin's first step); the same answers but vora::kErrorGeneral.
    int32_t load(void* mediator, const SensorParams& sensor, const std::string& serial, const std::string& product,
                 const vora::CPCalibrationTarget& target, const vora::CPCalibrationThreshold& threshold,
                 const std::string& displayId);
    // Asks the running calibration to stop; nothing while no run is active or when the caller's
    // connection is not the one that began it.
    void cancel(void* caller);
    // Joins the worker; a run not started, or another connection's, is nothing to end.
    void end(void* caller);
    // The process is stopping: a run under way is cancelled, whichever connection began it. It does
    // not wait; the worker is joined when the job goes.
    void stop();
    // The same, then waits up to boundMs for the run to end (told again while it waits, so a run that
    // was only starting is stopped too): the worker must be done before the process exits, since the
    // libraries it calls go in the exit handlers. False when it is still running at the bound.
    bool stopAndWait(int boundMs);
    // The connection of that identity (ConnectionRegistry::idOf) has ended: a run it began is cancelled as
    // its cancel would, waited for up to boundMs and ended as its end would, so that the next connection's
    // calibration is not refused. Past the bound the run is ended by the next begin once it has finished.
    void abandonedBy(std::uint64_t connection, int boundMs);

    int proc() override;

private:
    int32_t loadLocked(void* mediator, const SensorParams& sensor, const std::string& serial,
                       const std::string& product, const vora::CPCalibrationTarget& target,
                       const vora::CPCalibrationThreshold& threshold, const std::string& displayId);
    // stop() under lock_: a run not yet in its engine ends before it; one in it is told through its engine and
    // the services' settles.
    void stopLocked();
    // Waits, within a bound, for a run whose connection has ended to finish; under no lock.
    void waitForAbandonedRun();
    // Joins a finished run whose connection has ended; under lock_ and endLock_.
    void reclaimAbandonedLocked();
    // Steps 8 and 9 of a run: the engine, then its result record, native colours and correlation target.
    int32_t runEngine(vora::CPCalibrationResultData* data, colour native[4], colour* correlationTarget);
    void sendComplete(int32_t result, const vora::CPCalibrationResultData& data, const colour native[4],
                      const colour& correlationTarget);

    vora::Thread thread_;
    CalibrationEngines engines_;

    // Where a run is, as a cancel from a receive thread needs to know it.
    enum class Stage { Idle, Preparing, Engine, Finishing };

    // Guards the run state below and the library calibrator against a cancel from a receive thread.
    std::mutex lock_;
    bool active_ = false; // from begin until end
    Stage stage_ = Stage::Idle;
    bool cancelPending_ = false; // a cancel that came before the engine started
    // One end at a time; never taken by the worker.
    std::mutex endLock_;
};

extern CalibrationThread g_calibrationThread;
