// The process's calibration job: the worker that runs one calibration engine and serves it patches, readings and
// progress.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CalibrationParams.h"
#include "CalibrationProgressPhase.h"
#include "ConnectionHandle.h"
#include "MCHCalibrator.h"
#include "MCHDefaultCalibratorDelegate.h"
#include "MonitorCalibrator.h"
#include "MonitorCalibratorDelegateInterface.h"
#include "MonitorCalibratorG2DelegateInterface.h"
#include "MonitorCalibratorG2Sensor.h"
#include "MonitorCalibratorIFSV3DelegateInterface.h"
#include "MonitorCalibratorIFSv3Sensor.h"
#include "TWResultCodes.h"
#include "huecalc/ColourRecords.h"
#include "vora/FlexByteArray.h"
#include "vora/Thread.h"
#include "vora/ThreadDelegateInterface.h"

class CommonDoerDelegate;

class CalibrationThread : public vora::ThreadDelegateInterface,
                          public vora::MonitorCalibratorDelegateInterface,
                          public vora::MonitorCalibratorG2DelegateInterface,
                          public vora::MonitorCalibratorIFSV3DelegateInterface,
                          public MCHDefaultCalibratorDelegate {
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
    // Asks the running calibration to stop; nothing while no run is active.
    void cancel();
    // Joins the worker; a run not started is nothing to end.
    void end();

    int proc() override;

    // The calibration-sequence library's progress and precision questions.
    bool onProgress(MCProgress step, const colour* patch, const colour* measured) override;
    bool checkBrightnessPrecision(double target, double measured) override;
    bool checkWhitePrecision(colour target, colour measured) override;
    bool checkBlackLevelPrecision(double target, double measured) override;
    bool checkBlackBalancePrecision(colour target, colour measured) override;
    bool checkGamutPrecision(unsigned kind, colour target, colour measured) override;
    bool checkGrayPrecision(unsigned tone, colour target, colour measured) override;

    // The engines' measurement and patch service.
    bool progress(vora::CalibrationProgressPhase phase, int a, int b, const colour& patch,
                  const colour& measured) override;
    int32_t measureWhiteWithIFS(colour* white) override;
    int32_t showColorPatch(const colour* patch) override;
    using MCHDefaultCalibratorDelegate::showColorPatch;
    int32_t measureXYZ(colour* result) override;
    int32_t measureXYZ(colour patch, colour* result) override;
    int32_t measureXYZ(colour* result, colour patch);
    int32_t SetMeasurementTime(colour patch, int* time, std::vector<std::pair<double, double>> history,
                               double luminance) override;
    int32_t ResetMeasurementTime(int* time) override;
    int32_t SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>& history) override;
    int32_t SetSync() override;
    bool isJETISensor() override;
    int32_t BlackCancel() override;
    int32_t setCorrelationMatrix() override;
    int32_t setCorrelationData(bool keep9Points, const colour* white) override;
    using MCHDefaultCalibratorDelegate::setCorrelationData;
    int32_t prepareSensor() override;
    int32_t storeSensor() override;

    // The sensor correction for a phase; always 0.
    int32_t applySensorCorrection(vora::CalibrationProgressPhase phase);
    // The run's target on the library calibrator, when there is one.
    void SetCalibrationTarget();

    // The library's code of a run as the job reports it.
    static int32_t mapLibraryResult(int32_t code);
    // The library's progress step as a phase of this job.
    static vora::CalibrationProgressPhase mapLibraryStep(MCProgress step, int32_t policy, int32_t blackType);

private:
    int32_t loadLocked(void* mediator, const SensorParams& sensor, const std::string& serial,
                       const std::string& product, const vora::CPCalibrationTarget& target,
                       const vora::CPCalibrationThreshold& threshold, const std::string& displayId);
    // Joins a finished run whose connection has ended; under lock_ and endLock_.
    void reclaimAbandonedLocked();
    int32_t deviceID() const;
    bool usesLibrary() const;
    // Steps 8 and 9 of a run: the engine, then its result record, native colours and correlation target.
    int32_t runEngine(vora::CPCalibrationResultData* data, colour native[4], colour* correlationTarget);
    void sendComplete(int32_t result, const vora::CPCalibrationResultData& data, const colour native[4],
                      const colour& correlationTarget);
    void writeComplete(vora::FlexByteArray& out, const vora::CPCalibrationResultData& data, const colour native[4],
                       const colour& correlationTarget);
    void send(const char* name, const unsigned char* bytes, unsigned length);

    vora::Thread thread_;
    vora::MonitorCalibrator calibrator_;
    vora::MonitorCalibratorG2Sensor g2Calibrator_;
    vora::MonitorCalibratorIFSv3Sensor ifsCalibrator_;
    std::unique_ptr<MCHCalibrator> sequenceCalibrator_;
    SensorParams sensor_;
    std::string serial_, product_, displayId_;
    int32_t currentPhase_ = 0;
    vora::CPCalibrationTarget target_;
    vora::CPCalibrationThreshold threshold_;
    // What the job's own messages go through: nothing reaches a connection that has ended.
    ConnectionHandle connection_;
    std::unique_ptr<CommonDoerDelegate> doer_;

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
