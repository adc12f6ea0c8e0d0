// What the calibration job serves its engines: patches, readings, sensor set-up and correction, precision checks
// and progress, all on the loaded request.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "calibrator/CalibrationProgressPhase.h"
#include "calibrator/MonitorCalibratorDelegateInterface.h"
#include "caljob/CalibrationRequest.h"
#include "caljob/ConnectionHandle.h"
#include "huecalc/ColourRecords.h"
#include "sensorcalibrators/MonitorCalibratorG2DelegateInterface.h"
#include "sensorcalibrators/MonitorCalibratorIFSV3DelegateInterface.h"
#include "tseqbridge/MCHDefaultCalibratorDelegate.h"

class CommonDoerDelegate;

class CalibrationServices : public vora::MonitorCalibratorDelegateInterface,
                            public vora::MonitorCalibratorG2DelegateInterface,
                            public vora::MonitorCalibratorIFSV3DelegateInterface,
                            public MCHDefaultCalibratorDelegate {
public:
    CalibrationServices();
    ~CalibrationServices() override;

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

protected:
    // The job's own messages; nothing reaches a connection that has ended.
    void send(const char* name, const unsigned char* bytes, unsigned length);

    CalibrationRequest request_;
    int32_t currentPhase_ = 0;
    ConnectionHandle connection_;
    // The patch delegate of a run, from its preparation to its restoration.
    std::unique_ptr<CommonDoerDelegate> doer_;
    // Set by the job when its run is told to stop, cleared as the next one begins: the services' own settles end
    // on it as the engine's settles end on the engine's flag.
    std::atomic<bool> stopRequested_{false};

private:
    // One of the sensor preparation's settles: false when the run was told to stop first (within a slice).
    bool settle(double ms) const;
};
