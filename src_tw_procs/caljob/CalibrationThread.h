// The process's calibration job: one run at a time from begin to end, on a worker that prepares the screen, runs
// the request's engine and reports its completion.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "calibrator/CalibrationParams.h"
#include "caljob/CalibrationEngines.h"
#include "caljob/CalibrationServices.h"
#include "huecalc/ColourRecords.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

// The services first, at offset 0: a pointer to one of their members taken through this class then calls on
// the whole job, as the sanitizer's type check wants.
class CalibrationThread : public CalibrationServices, public vora::ThreadDelegateInterface {
public:
    // Answer of begin while a run has not been ended.
    static constexpr uint32_t kBusy = 0x8000000Fu;

    CalibrationThread();
    ~CalibrationThread() override;

    // Copies the request and starts the worker: 0; kBusy (nothing changed) before the last run was
    // ended, unless that run has finished and its connection has ended (then it is joined here);
    // 0x80000001 for a target the job cannot calibrate towards; 0x80000000 without a worker.
    int32_t begin(void* mediator, const SensorParams& sensor, const std::string& serial, const std::string& product,
                  const vora::CPCalibrationTarget& target, const vora::CPCalibrationThreshold& threshold,
                  const std::string& displayId);
    // The request alone, without a run (begin's first step); the same answers but 0x80000000.
    int32_t load(void* mediator, const SensorParams& sensor, const std::string& serial, const std::string& product,
                 const vora::CPCalibrationTarget& target, const vora::CPCalibrationThreshold& threshold,
                 const std::string& displayId);
    // Asks the running calibration to stop; nothing while no run is active.
    void cancel();
    // Joins the worker; a run not started is nothing to end.
    void end();

    int proc() override;

private:
    int32_t loadLocked(void* mediator, const SensorParams& sensor, const std::string& serial,
                       const std::string& product, const vora::CPCalibrationTarget& target,
                       const vora::CPCalibrationThreshold& threshold, const std::string& displayId);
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
