// The in-house calibration engine: drives one monitor towards a calibration target through a measurement delegate.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "calibrator/CalibrationParams.h"
#include "calibrator/CalibrationProgressPhase.h"
#include "calibrator/MonitorCalibratorDelegateInterface.h"
#include "huecalc/ColourRecords.h"
#include "twbase/MatrixTmp.h"

namespace vora {

// One engine object serves many runs; init() resets the per-run state. Monitor
// failures raise dxerror_exception, the engine's own failures twerror_exception;
// calibrate() turns both into a result code. Owned by value (no virtual
// destructor); subclasses replace some of the virtual steps. A subclass that
// overrides calibrate() should bring the five-argument form back into scope
// with `using MonitorCalibrator::calibrate;`.
class MonitorCalibrator {
public:
    // The two scales the unstable-panel brightness search can walk.
    typedef void (MonitorCalibrator::*BrightnessSetter)(long);
    typedef long (MonitorCalibrator::*BrightnessGetter)();

    MonitorCalibrator();
    MonitorCalibrator(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
                      const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate);
    MonitorCalibrator(const MonitorCalibrator&) = delete;
    MonitorCalibrator& operator=(const MonitorCalibrator&) = delete;

    // Throws dxerror_exception TWCode::kMonitorFailure, storing nothing, for a channel with
    // gamma type 0 whose curve has neither 256 nor 1024 values.
    void init(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
              const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate);

    // init, then the whole sequence; 0 or a failure code (TWCode::kMonitorFailure for a refused target).
    int32_t calibrate(const std::string& serial, const std::string& product, const CPCalibrationTarget& target,
                      const CPCalibrationThreshold& threshold, MonitorCalibratorDelegateInterface* delegate);

    // May be called from any thread; the running sequence stops at its next check.
    void cancel();
    CPCalibrationResultData getCalibrationResultData() const;
    void getNativeGamut(colour* red, colour* green, colour* blue, colour* white) const;

    // ---- The sequence and its replaceable steps (in slot order) ----
    virtual int32_t calibrate();
    virtual void measureNativeColors();
    virtual void adjustBrightness();
    virtual void adjustGain();
    virtual void adjustBlack();
    virtual void adjustGamut();
    virtual void adjustGrayBalance();
    virtual void measureCalibratedColors();
    virtual colour measureColorPatch(colour patch);
    virtual void measurePrimaryColors(colour* red, colour* green, colour* blue, colour* white, colour* black);
    virtual void adjustBrightnessForStablePanel();
    virtual void adjustBrightnessForUnstablePanel();
    virtual bool adjustBrightnessForUnstablePanelHelper(BrightnessSetter setter, BrightnessGetter getter, long maximum,
                                                        long minimum);
    virtual void adjustBlackBalance();
    virtual void adjustBlackLevel();
    virtual void adjustGamutClippingOn();
    virtual void adjustGamutClippingOff();

protected:
    // ---- Fixed steps of the sequence ----
    void checkCancel();
    // A settle wait of the sequence: a cancel cuts it short within a slice and then ends the run, so a
    // cancelled run is not left settling for seconds.
    void settle(double ms);
    // The uniformity and gamma temperature compensation back on, then its 6 s settle (as settle()); no
    // settle when the monitor refused it.
    void enableTemperatureCompensationAndSettle();
    void reset3DLUT();
    void storeBlackInsertion();
    void stopBlackInsertion();
    void restoreBlackInsertion();
    void initializeMonitor();
    void initializeStablePanel();
    void initializeUnstablePanel();
    int32_t getPresetModeForCalibration();
    bool hasEmulationTarget() const;
    void checkSensorPosition();
    void setInitialGain();
    void set6ColorSetting();
    void setCalibrationExecutionTime();
    void setBackLightLightingTime();
    void measureSelfCorrectionTarget();
    void setTargetTRCWithOffset(double r, double g, double b);
    bool getGrayBalanceAdjustmentPossibility() const;

    // ---- Measurement primitives ----
    void showColorPatch(colour patch);
    colour measure();
    colour getTargetWhiteXYZ(double Y);
    // The delegate's progress report; its answer is not used.
    void reportProgress(CalibrationProgressPhase phase, const colour& patch, const colour& measured);
    void reportPhase(CalibrationProgressPhase phase);

    // ---- Step bodies shared with the built-in-sensor engines, which read a patch their own way ----
    // One reading of the patch the step has just shown.
    typedef std::function<colour(const colour& shown)> PatchReader;
    // This engine's reading: measure(), which knows the shown patch itself.
    PatchReader plainReader();
    void adjustBrightnessForStablePanelWith(const PatchReader& read);
    // The settle wait of a brightness search after moving its scale by `step`:
    // trunc((k * |step|^(1/3) + 1) s) in whole milliseconds.
    static double brightnessSettleMs(double step, double k);
    // The end of the unstable-panel brightness step: temperature compensation back on where the
    // panel needs it, the results, the end phase.
    void finishBrightnessForUnstablePanel();
    void adjustGainWith(const PatchReader& read);
    // The step count of a black step's grid on tables of `tableSize` values, asked only once the step needs it.
    typedef std::function<unsigned(size_t tableSize)> BlackSteps;
    // This engine's grid: one step fewer than the tables have values (only 256 or 1024 are taken).
    static BlackSteps plainBlackSteps();
    void adjustBlackLevelWith(const BlackSteps& steps, const PatchReader& read);
    // level: the luminance the balanced black aims at.
    void adjustBlackBalanceWith(double level, const BlackSteps& steps, const PatchReader& read);
    // The primaries once each, white and black three times averaged (`read` takes the second and third
    // readings). keepOtherFields: an average changes only X, Y, Z, x and y of its output; else the
    // output's other fields are the first reading's.
    void measurePrimaryColorsWith(colour* red, colour* green, colour* blue, colour* white, colour* black,
                                  const PatchReader& read, bool keepOtherFields);
    // Each pass refines the three primaries in turn, a later one after the other two have moved.
    void adjustGamutClippingOffWith(int passes, const PatchReader& read);

    // ---- Monitor services (a monitor failure raises twerror_exception TWCode::kMonitorFailure unless noted) ----
    uint16_t getDirectMatrixIndex();
    matrixtmp<double> getDirectMatrix();
    void setDirectMatrix(const matrixtmp<double>& m);
    void getDirectMatrixDirect(short (*values)[9]);
    void setDirectMatrixDirect(const short (*values)[9]);
    void resetDirectMatrix();
    long getRawBrightness();
    void setRawBrightness(long b);
    long getMaxRawBrightness();
    long getMinRawBrightness();
    long getMaxBrightness();
    long getMinBrightness();
    long getBrightness();
    void setBrightness(long b);
    double getBrightnessRatio();
    void setBrightnessRatio(double r);
    void getLut(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b);
    // Raises twerror_exception TWCode::kNotAccepted for a table size the monitor cannot take.
    void setLut(const std::vector<double>& r, const std::vector<double>& g, const std::vector<double>& b);
    void calcTargetRGBTRC(const CPCalibrationTarget& t, double whiteY, double blackY, std::vector<double>& r,
                          std::vector<double>& g, std::vector<double>& b);
    void updateBrightnessResult();
    void updateGainResult();
    void updateLUTResult();
    void updateGamutResult();
    void updateMeasurementResult();
    void getTargetTRC(std::vector<double>& r, std::vector<double>& g, std::vector<double>& b);
    void resetMeasurementTime();
    int32_t stopFlatfieldTemperatureCompensation();
    int32_t restartFlatfieldTemperatureCompensation();

    // Writes m (rows x cols, row-major) as one trace line.
    static void LogMatrix(const matrixtmp<double>& m, short rows, short cols);

    std::string serial;
    std::string product;
    CPCalibrationTarget target;
    CPCalibrationThreshold threshold;
    MonitorCalibratorDelegateInterface* delegate;
    colour nativeRed, nativeGreen, nativeBlue, nativeWhite, nativeBlack;
    colour calibratedWhite, calibratedBlack, calibratedRed, calibratedGreen, calibratedBlue;
    colour currentPatch;
    matrixtmp<double> gamutMatrix;
    CPCalibrationResultData result;
    std::atomic<bool> cancelRequested;
    bool savedBlackInsertion;
    std::vector<std::pair<double, double>> luminanceHistory;
    double lastWhiteLuminance;
    int32_t measurementTime;
    bool syncPending;
};

} // namespace vora
