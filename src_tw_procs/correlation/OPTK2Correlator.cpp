// The correlator's public face and its two stages.
#include "correlation/OPTK2Correlator.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "TWResultCodes.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace vora {

namespace {

// Brightest first. With the limit below, 32, 24, 16 and 8 count as low and 64 and above do not.
constexpr int32_t kGreyLevels[] = {255, 160, 128, 80, 64, 32, 24, 16, 8};
// Greys below this level are too dark for the reference to read well.
constexpr int32_t kLowLevelBelow = 33;

// Channels run from 0 to 1; the other fields of the colour stay zero.
OPTK2Correlator::tagPatchData patch(double r, double g, double b, bool lowLevel)
{
    OPTK2Correlator::tagPatchData d{};
    d.patch.red = r;
    d.patch.green = g;
    d.patch.blue = b;
    d.lowLevel = lowLevel;
    return d;
}

} // namespace

OPTK2Correlator::OPTK2Correlator() = default;

OPTK2Correlator::~OPTK2Correlator() = default;

// Takes in the arguments afresh on each call, but keeps the stage and the reference readings of
// the call before. A call after kPaused therefore goes straight to the second stage and should
// name the same monitor and sensors. The sensor and delegate pointers are only borrowed and must
// outlive the run.
int32_t OPTK2Correlator::correlate(void* builtin, void* reference, const std::string& serial,
                                   const std::string& product, int32_t correctionType, int32_t exCorrectionIndex,
                                   int32_t targetLuminance, bool userProofOnly,
                                   ColorSensorCorrelatorDelegateInterface* delegate)
{
    // Nothing of the monitor or the sensors is touched without a sensor to correlate.
    if (!builtin)
        return static_cast<int32_t>(kErrorInvalidArgument);
    builtin_ = builtin;
    reference_ = reference;
    serial_ = serial;
    product_ = product;
    correctionType_ = correctionType;
    exCorrectionIndex_ = exCorrectionIndex;
    targetLuminance_ = targetLuminance;
    userProofOnly_ = userProofOnly;
    delegate_ = delegate;

    builtinId_ = MDGetDeviceID(builtin_);
    // The library's answer may be null, which a std::string cannot be built from.
    const char* bs = MDGetSerialNumber(builtin_);
    builtinSerial_ = bs ? bs : "";
    referenceId_ = MDGetDeviceID(reference_);
    const char* rs = MDGetSerialNumber(reference_);
    referenceSerial_ = rs ? rs : "";
    // Negative values are error codes; the check must come before the cast to 16 bits, which would
    // hide the sign.
    const int32_t revision = DxCtrlGetPanelRevision(s(), p());
    if (revision < 0) {
        cancelRequested_ = false;
        return revision;
    }
    panelRevision_ = static_cast<uint16_t>(revision);
    applyReferenceCorrection(reference_, product_, panelRevision_, correctionType_, exCorrectionIndex_);
    buildPatches();
    return runStages();
}

// Only raises an atomic flag, which checkCancel polls between steps. The flag is not cleared on
// entry to a run, so one raised just before the start stops that run at its first check.
void OPTK2Correlator::cancel() { cancelRequested_ = true; }

std::vector<OPTK2CorrelationResult> OPTK2Correlator::getResult() const { return results_; }

int32_t OPTK2Correlator::getStage() const { return stage_; }

void OPTK2Correlator::resetStage() { stage_ = 0; }

const MDOPTK2CorrelationData* OPTK2Correlator::getCorrelationData() const { return correlationData_.get(); }

int32_t OPTK2Correlator::saveCorrelationData()
{
    if (!correlationData_)
        return static_cast<int32_t>(kErrorGeneral);
    return MDAddOPTK2CorrelationDataEx(builtinId_, builtinSerial_.c_str(), referenceId_, referenceSerial_.c_str(), p(),
                                       s(), panelRevision_, *correlationData_, 0);
}

int32_t OPTK2Correlator::measureXYZ(void* sensor, colour* result) { return MDMeasureXYZ(sensor, result); }

// The extended index is set on the fallback path alone: with correction type 3 and a working
// emission correction it is not used.
void OPTK2Correlator::applyReferenceCorrection(void* reference, const std::string& product, uint16_t panelRevision,
                                               int32_t correctionType, int32_t exCorrectionIndex)
{
    if (MDApplyEmissionCorrection(reference, 0, product.c_str(), panelRevision) < 0) {
        MDApplyPlainCorrection(reference);
        if (correctionType == 3)
            MDSetExCorrectionIndex(reference, static_cast<uint32_t>(exCorrectionIndex));
    }
}

void OPTK2Correlator::abandonPaused()
{
    if (stage_ == 1)
        abandon();
}

// The order of the primaries is fixed: other steps take white from index 3 and black from index 4.
// A user-proof run gets a single mid grey, 128 / 255 or about 0.502, in place of the nine-level
// ramp.
void OPTK2Correlator::buildPatches()
{
    primaryPatches_ = {patch(1, 0, 0, false), patch(0, 1, 0, false), patch(0, 0, 1, false), patch(1, 1, 1, false),
                       patch(0, 0, 0, true)};
    greyLevels_.assign(std::begin(kGreyLevels), std::end(kGreyLevels));
    greyPatches_.clear();
    if (userProofOnly_) {
        greyPatches_.push_back(patch(128 / 255.0, 128 / 255.0, 128 / 255.0, false));
        return;
    }
    for (int32_t level : greyLevels_) {
        const double v = level / 255.0;
        greyPatches_.push_back(patch(v, v, v, level < kLowLevelBelow));
    }
}

// Stage 0 means nothing measured, 1 the reference done, 2 finished. Exceptions from the steps end
// here and become return codes, and the monitor is put back on each way out except the pause and a
// failure before it was touched.
int32_t OPTK2Correlator::runStages()
{
    // A finished run starts over; stage 1 is left alone so that a paused run continues.
    if (stage_ == 2)
        stage_ = 0;
    if (stage_ == 0) {
        // Finding the patch places only reads from the monitor, so a failure here needs no
        // restore.
        try {
            computePatchRects();
        } catch (const dxerror_exception& e) {
            cancelRequested_ = false;
            return static_cast<int32_t>(e.code);
        }
        // Reset only on a fresh start: a resumed run goes on counting towards the same total.
        progressCount_ = 0;
    }
    int32_t code = 0;
    try {
        if (stage_ == 0) {
            firstStage();
            // The monitor stays in its measuring state through the pause; the second stage or
            // abandonPaused puts it back.
            if (pausesAfterFirstStage()) {
                cancelRequested_ = false;
                return kPaused;
            }
        }
        secondStage();
    } catch (const dxerror_exception& e) {
        code = static_cast<int32_t>(e.code);
    } catch (const std::exception&) {
        code = static_cast<int32_t>(kErrorGeneral);
    }
    if (code != 0) {
        abandon();
        return code;
    }
    MDTakeInArm(builtin_);
    restoreMonitorState();
    cancelRequested_ = false;
    return 0;
}

// Two models take the built-in sensor's measurements later, when their reference is one of these.
bool OPTK2Correlator::pausesAfterFirstStage() const
{
    return (product_ == "RK111" || product_ == "RK113") && (referenceId_ == 1 || referenceId_ == 15) &&
           referenceSerial_.size() > 6;
}

// Results of the calls are ignored so that one failure does not keep the rest from being undone.
// With the stage back at 0, the next run measures the reference again.
void OPTK2Correlator::abandon()
{
    DxCtrlSetBackLightState(s(), p(), 1);
    stage_ = 0;
    MDTakeInArm(builtin_);
    restoreMonitorState();
    cancelRequested_ = false;
}

// The order matters: the monitor's state is saved before the luminance changes, the reference must
// be seen to face the screen before its readings steer the brightness, and the patches are read at
// the final luminance.
void OPTK2Correlator::firstStage()
{
    initMonitorState();
    checkSensorPosition();
    adjustMonitorLuminance(targetLuminance_, 1.0);
    referencePrimaries_ = measurePatches(reference_, primaryPatches_, true);
    referenceGreys_ = measurePatches(reference_, greyPatches_, true);
    if (!userProofOnly_) {
        const colour& white = referencePrimaries_[3];
        const colour& black = referencePrimaries_[4];
        std::vector<int32_t> levels;
        // The patch holds level / 255.0, and multiplying back may land just under the whole
        // number; adding 0.5 makes 79.9999 give 80 and not 79.
        for (const tagPatchData& g : greyPatches_)
            levels.push_back(static_cast<int32_t>(g.patch.red * 255.0 + 0.5));
        gamma_ = calcGamma(white, black, referenceGreys_, levels);
        // Dark greys from the fitted curve: the reference reads them too poorly to use.
        for (std::size_t i = 0; i < greyPatches_.size(); ++i) {
            if (!greyPatches_[i].lowLevel)
                continue;
            // For level 32 and a gamma of 2.2, f is (32 / 255)^2.2, about 0.0104. With white at
            // 200 and black at 0.2, Y becomes 0.2 + 0.0104 * 199.8, about 2.28.
            const double f = std::pow(greyPatches_[i].patch.red, gamma_);
            colour& g = referenceGreys_[i];
            g.X = black.X + f * (white.X - black.X);
            g.Y = black.Y + f * (white.Y - black.Y);
            g.Z = black.Z + f * (white.Z - black.Z);
        }
    }
    // Set last, once all the readings the second stage depends on are in place.
    stage_ = 1;
}

// Measures the built-in sensor, writes the user proof and the correction into it, and only then
// verifies and builds the record. A throw from any step makes runStages abandon the run, including
// the first stage's readings.
void OPTK2Correlator::secondStage()
{
    checkCancel();
    prepareBuiltinSensor();
    void* hid = MDGetHIDHandle(builtin_);
    const PrimaryXYZCount counts = measurePrimaryXYZCount(hid);
    writeUserProof(hid, counts);
    writeCorrection(hid);
    verify();
    buildCorrelationData();
    stage_ = 2;
}

// Counts first, so the first report is 1. A delegate that returns false ends the run with the same
// code as cancel().
void OPTK2Correlator::doProgress()
{
    ++progressCount_;
    const unsigned total = userProofOnly_ ? 24 : 49;
    if (delegate_ && !delegate_->progress(static_cast<unsigned>(progressCount_), total))
        throw dxerror_exception(TWCode::kCancelRequested);
}

// Leaves the flag raised; runStages clears it when the run ends.
void OPTK2Correlator::checkCancel() const
{
    if (cancelRequested_)
        throw dxerror_exception(TWCode::kCancelRequested);
}

} // namespace vora
