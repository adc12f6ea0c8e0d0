// Correlates a monitor's built-in sensor with a reference sensor on the screen, in two stages that may pause between
// them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "correlation/ColorSensorCorrelatorDelegateInterface.h"
#include "correlation/OPTK2CorrelationResult.h"
#include "huecalc/ColourRecords.h"
#include "kmtune/KMtune.h"
#include "meterfix/MeterFix.h"

namespace vora {

class OPTK2Correlator {
public:
    // The run paused after its first stage; the next run does the second.
    static constexpr int32_t kPaused = 2;

    struct tagPatchData {
        colour patch; // R, G, B to show, 0 to 1
        bool lowLevel;
    };

    // The built-in sensor's raw counts, three doubles each.
    struct PrimaryXYZCount {
        double red[3];
        double green[3];
        double blue[3];
        double white[3];
        double black[3];
    };

    struct Rect {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };

    OPTK2Correlator();
    virtual ~OPTK2Correlator();
    OPTK2Correlator(const OPTK2Correlator&) = delete;
    OPTK2Correlator& operator=(const OPTK2Correlator&) = delete;

    // 0 when the second stage finished, kPaused after the first, TWCode::kCancelRequested when
    // cancelled, vora::kErrorInvalidArgument without a built-in sensor, else the failing call's code.
    int32_t correlate(void* builtin, void* reference, const std::string& serial, const std::string& product,
                      int32_t correctionType, int32_t exCorrectionIndex, int32_t targetLuminance, bool userProofOnly,
                      ColorSensorCorrelatorDelegateInterface* delegate);
    // From another thread: the run stops at its next check.
    void cancel();

    std::vector<OPTK2CorrelationResult> getResult() const;
    int32_t getStage() const;
    void resetStage();
    // vora::kErrorGeneral before a run finished; else the store's answer.
    int32_t saveCorrelationData();
    // The last finished run's record; null before.
    const MDOPTK2CorrelationData* getCorrelationData() const;
    // A run paused after its first stage is given up: the monitor it left prepared is put back, the
    // sensor's arm taken in and the stage reset. Nothing otherwise.
    void abandonPaused();

    // The reference sensor's correction for the panel: its emission correction, else the plain one
    // with the extended correction index when the correction type asks for it.
    static void applyReferenceCorrection(void* reference, const std::string& product, uint16_t panelRevision,
                                         int32_t correctionType, int32_t exCorrectionIndex);

    // The arithmetic of a run.
    // The patch places for a panel of W x H whose sensor measures at (sx, sy).
    static void patchRects(unsigned width, unsigned height, int sx, int sy, Rect* sensor, Rect* centre);
    // The gamma that best fits the grey readings (levels 0 to 255) between black and white; 2.2 when
    // the search leaves 1.0 to 5.0.
    static double calcGamma(const colour& white, const colour& black, const std::vector<colour>& greys,
                            const std::vector<int32_t>& levels);
    // Raises emissions that fall too steeply from one level to the next, and floors the darkest.
    static void correctGrayData(KMTUNE_MEASDATA_CORRECT_GRAY& data);
    // |ΔY| within 5 % of the reference, |Δx| and |Δy| within 0.005.
    static bool agrees(const colour& reference, const colour& builtin);

protected:
    // One reading of a sensor (the measurement-device library's).
    virtual int32_t measureXYZ(void* sensor, colour* result);

private:
    // Stages and their steps; each failing step throws dxerror_exception with its code.
    int32_t runStages();
    void firstStage();
    void secondStage();
    bool pausesAfterFirstStage() const;
    void abandon();
    void buildPatches();
    void computePatchRects();

    void initMonitorState();
    void restoreMonitorState();
    void checkSensorPosition();
    void adjustMonitorLuminance(double target, double tolerance);

    void showColorPatch(const tagPatchData& patch, bool atSensor, unsigned waitMs);
    colour measureColorPatch(void* sensor, const tagPatchData& patch, int count);
    colour measure(void* sensor, int count, const tagPatchData* patch);
    std::vector<colour> measurePatches(void* sensor, const std::vector<tagPatchData>& patches, bool averaging);
    PrimaryXYZCount measurePrimaryXYZCount(void* hid);
    std::vector<colour> measureRGBEmissions(void* hid);

    void prepareBuiltinSensor();
    void writeUserProof(void* hid, const PrimaryXYZCount& counts);
    void writeCorrection(void* hid);
    void verify();
    void buildCorrelationData();

    void doProgress();
    void checkCancel() const;
    const char* s() const { return serial_.c_str(); }
    const char* p() const { return product_.c_str(); }

    bool monitorStateSaved_ = false;
    int32_t savedPresetMode_ = 0;
    long savedBrightnessStep_ = 0;
    void* builtin_ = nullptr;
    int32_t builtinId_ = 0;
    std::string builtinSerial_;
    void* reference_ = nullptr;
    int32_t referenceId_ = 0;
    std::string referenceSerial_;
    std::string serial_, product_;
    int32_t correctionType_ = 0, exCorrectionIndex_ = 0;
    uint16_t panelRevision_ = 0;
    int32_t progressCount_ = 0;
    int32_t targetLuminance_ = 0;
    bool userProofOnly_ = false;
    ColorSensorCorrelatorDelegateInterface* delegate_ = nullptr;
    std::atomic<bool> cancelRequested_{false};
    Rect sensorRect_, centreRect_;
    std::vector<tagPatchData> primaryPatches_, greyPatches_;
    std::vector<int32_t> greyLevels_;
    std::unique_ptr<MDOPTK2CorrelationData> correlationData_;
    std::vector<OPTK2CorrelationResult> results_;
    int32_t stage_ = 0;
    std::vector<colour> referencePrimaries_, referenceGreys_;
    double gamma_ = 0;
    bool syncPending_ = false;

    // What the second stage computes and writes into the sensor.
    KMTUNE_MEASDATA_USERPROOF userProofMeasurements_{};
    KMTUNE_CALDATA_USERPROOF userProofCalibration_{};
    KMTUNE_CALDATA_CORRECT correction_{};
    KMTUNE_MEASDATA_CORRECT_GRAY greyData_{};
    colour referenceWhite_{};
};

static_assert(sizeof(OPTK2Correlator::PrimaryXYZCount) == 120, "the count record is 120 bytes");

} // namespace vora
