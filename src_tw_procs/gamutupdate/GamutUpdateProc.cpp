/*
 * Runs one gamut update on a worker thread with one of two engines: the plug-in's own GamutUpdater
 * or, for one product, the MCHStandardModeCalibrator with this object as its delegate. begin
 * copies the arguments and lets init build the engine before the thread starts; proc runs it,
 * sends the outcome and marks the run finished; end joins the worker. The engine outlives the run,
 * so completeGamutUpdate can still fetch the measured values from it and write them to the
 * monitor. The next begin discards it.
 */
#include "gamutupdate/GamutUpdateProc.h"

#include "TWProcsConfig.h"
#include "TWResultCodes.h"
#include "caljob/ConnectionRegistry.h"
#include "gamutupdate/GamutUpdater.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "patch/CommonDoerDelegate.h"
#include "tseq/MCResultCodes.h"
#include "tseqbridge/MCHCalibrator.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"
#include "vora/OSUtilities.h"

namespace {

// What the front end is told: cancel and a sensor that does not see the screen are told apart.
int32_t reported(int32_t result, bool positionError)
{
    if (result == 0)
        return 0;
    // The updater returns a position error as the general error code, so the flag has to be looked
    // at before the code is.
    if (positionError)
        return static_cast<int32_t>(TWCode::kWhiteBlackTooClose);
    if (static_cast<uint32_t>(result) == TWCode::kCancelRequested)
        return static_cast<int32_t>(TWCode::kCancelled);
    return static_cast<int32_t>(vora::kErrorGeneral);
}

// A zero-filled record fails here, and so does a NaN, because both comparisons must be true.
bool positive(const colour& c) { return c.x > 0 && c.y > 0; }

} // namespace

GamutUpdateProc::GamutUpdateProc(void* mediator) : ConnectionJob(mediator), mediator_(mediator) {}

GamutUpdateProc::~GamutUpdateProc()
{
    // A job deleted with its run still going stops it first: the run uses the job.
    if (active_) {
        cancelUpdate();
        end();
    }
}

bool GamutUpdateProc::libraryRun() const { return args_.product == "RK119"; }

bool GamutUpdateProc::begin(const GamutUpdateArgs& args)
{
    if (active_)
        return false;
    args_ = args;
    connection_ = ConnectionRegistry::handleFor(mediator_);
    init();
    // Cleared before the thread starts, because a short run could set it again before begin
    // returns; a failed start puts it back.
    finished_ = false;
    if (!thread_.begin(this)) {
        finished_ = true;
        return false;
    }
    // Stays set after the worker is done until end has joined it, so a finished but unjoined run
    // still refuses a new begin.
    active_ = true;
    return true;
}

void GamutUpdateProc::init()
{
    // The old updater holds a reference to the old delegate, so it has to go before doer_ is
    // replaced.
    updater_.reset();
    calibrator_.reset();
    colorPatchSaved = false;
    syncPending = true;
    qz_ = TWProcsConfig::Inst()->getIsQZ();
    doer_ = std::make_unique<CommonDoerDelegate>(connection_);
    const char* s = args_.serial.c_str();
    const char* p = args_.product.c_str();
    if (!libraryRun()) {
        doer_->setupHardwarePatch(args_.serial, args_.product, args_.sensor, true);
        char name[256] = {0};
        if (OVFrameScreenGetDeviceName(args_.screenId.c_str(), name))
            doer_->setScreenName(name);
        updater_ = std::make_unique<GamutUpdater>(*doer_, args_, qz_);
        return;
    }
    calibrator_ = std::make_unique<MCHStandardModeCalibrator>(s, p, args_.sensor, qz_ ? 1u : 8u);
    doer_->initMonitorStateForStdCal(args_.serial, args_.product, qz_);
    calibrator_->setDelegate(this);
    MCSetBrightnessForStandardModeCalibration(calibrator_->handle(), MCBrightness{2, args_.targetLuminance});
    const int32_t revision = DxCtrlGetPanelRevision(s, p);
    // The plain correction is the fallback when the emission correction for this panel revision
    // fails, and only then does correction type 3 add its index.
    if (dxIsFailure(MDApplyEmissionCorrection(args_.sensor, 0, p, static_cast<uint16_t>(revision)))) {
        MDApplyPlainCorrection(args_.sensor);
        if (args_.correctionType == 3)
            MDSetExCorrectionIndex(args_.sensor, static_cast<uint32_t>(args_.exCorrectionIndex));
    }
}

void GamutUpdateProc::end()
{
    if (!active_)
        return;
    // From the worker itself the join is refused and the run stays active.
    if (thread_.end())
        active_ = false;
}

void GamutUpdateProc::cancelUpdate()
{
    // init builds exactly one engine per run, so one branch at most applies. The updater acts on
    // its flag at its next cancel check; the library is told through its handle.
    if (updater_)
        updater_->cancel();
    else if (calibrator_)
        MCCancelCalibration(calibrator_->handle());
}

// A library run gives false here, as it has no updater.
bool GamutUpdateProc::cancelRequested() const { return updater_ && updater_->cancelled(); }

int GamutUpdateProc::proc()
{
    PrimaryColours primaries{};
    colour maxWhite{}, builtInWhite{};
    int32_t result;
    bool positionError = false;
    if (updater_) {
        // update turns its failures into a code, so the values fetched below may be incomplete;
        // sendComplete passes them on only with a result of 0.
        result = updater_->update();
        positionError = updater_->sensorPositionError();
        primaries = updater_->primaries();
        maxWhite = updater_->maxWhite();
        builtInWhite = updater_->builtInWhite();
    } else {
        vora::HideSystemUI();
        result = MCExecuteCalibration(calibrator_->handle());
        MCStandardModeCalibrationResult r{};
        // Asked for even when the calibration failed; if the library has no result, the records
        // stay zero.
        if (MCGetStandardModeCalibrationResult(calibrator_->handle(), &r) == 0) {
            primaries = r.primaries;
            maxWhite = r.maxCandela;
        }
        MCPQR pqr{};
        if (MCGetPQRResult(calibrator_->handle(), &pqr) == 0) {
            builtInWhite.X = pqr.P;
            builtInWhite.Y = pqr.Q;
            builtInWhite.Z = pqr.R;
        }
        doer_->restoreMonitorStateForStdCal(args_.serial, args_.product, args_.sensor, qz_);
        vora::RestoreSystemUI();
    }
    // Both engines have put the monitor's settings back by now, so the front end hears of the
    // outcome only after the restore.
    sendComplete(reported(result, positionError), primaries, maxWhite, builtInWhite);
    finished_ = true;
    return 0;
}

void GamutUpdateProc::sendComplete(int32_t result, const PrimaryColours& primaries, const colour& maxWhite,
                                   const colour& builtInWhite)
{
    // A value the fixed point cannot carry is no result to report.
    auto fits = [](double v) { return v * 1000000.0 >= -2147483647.0 && v * 1000000.0 <= 2147483647.0; };
    // With six decimals the limit lies near 2147.48: a Y of 2000 becomes 2000000000 and fits,
    // while 2200 becomes 2200000000 and turns the whole reply into an error. A NaN fails the
    // comparisons too.
    for (const colour* c : {&primaries.red, &primaries.green, &primaries.blue, &primaries.white})
        if (result == 0 && !(fits(c->x) && fits(c->y)))
            result = static_cast<int32_t>(vora::kErrorGeneral);
    for (const colour* c : {&maxWhite, &builtInWhite})
        if (result == 0 && !(fits(c->X) && fits(c->Y) && fits(c->Z)))
            result = static_cast<int32_t>(vora::kErrorGeneral);
    vora::FlexByteArray out;
    out.writeInt(result);
    // A failure is sent as the code alone. A success is followed by fourteen values, in this
    // order: x and y of red, green, blue and white, then X, Y and Z of the maximum and the
    // built-in white.
    if (result == 0) {
        for (const colour* c : {&primaries.red, &primaries.green, &primaries.blue, &primaries.white}) {
            out.writeDouble(c->x, 6);
            out.writeDouble(c->y, 6);
        }
        for (const colour* c : {&maxWhite, &builtInWhite}) {
            out.writeDouble(c->X, 6);
            out.writeDouble(c->Y, 6);
            out.writeDouble(c->Z, 6);
        }
    }
    connection_.sendBytesAsync("FlexTWGamutUpdateComplete", out.data(), static_cast<unsigned>(out.size()));
}

// Call it once the worker is joined, since the updater's values are read without a lock. The
// writes stop at the first failure, so false can also mean that earlier ones already reached the
// monitor.
bool GamutUpdateProc::completeGamutUpdate()
{
    PrimaryColours primaries{};
    colour maxWhite{}, builtInWhite{};
    if (updater_) {
        primaries = updater_->primaries();
        maxWhite = updater_->maxWhite();
        builtInWhite = updater_->builtInWhite();
    } else if (calibrator_) {
        MCStandardModeCalibrationResult r{};
        if (MCGetStandardModeCalibrationResult(calibrator_->handle(), &r) != 0)
            return false;
        primaries = r.primaries;
        maxWhite = r.maxCandela;
        MCPQR pqr{};
        if (MCGetPQRResult(calibrator_->handle(), &pqr) == 0) {
            builtInWhite.X = pqr.P;
            builtInWhite.Y = pqr.Q;
            builtInWhite.Z = pqr.R;
        }
    } else {
        return false;
    }
    const char* s = args_.serial.c_str();
    const char* p = args_.product.c_str();
    // All four points are checked before the first write, so an incomplete set changes nothing in
    // the monitor.
    if (!positive(primaries.red) || !positive(primaries.green) || !positive(primaries.blue) ||
        !positive(primaries.white))
        return false;
    if (DxCtrlSetSystemChromaticity(s, p, primaries) != 0)
        return false;
    if (TWMonitorSupportedStandardModeCalibrationWithSelfCorrection(args_.serial, args_.product)) {
        // A built-in white that was never measured is no target for the monitor's own correction.
        if (!(builtInWhite.X > 0 && builtInWhite.Y > 0 && builtInWhite.Z > 0))
            return false;
        const int32_t reset =
            qz_ ? DxCtrlSetSelfTargetIndex(s, p, -1) : DxCtrlSetSelfIndex(s, p, DxCtrlPresetMode{-1}, 0);
        if (reset != 0)
            return false;
        DxCtrlSelfCorrectionTarget target{};
        target.active = 1;
        target.P = builtInWhite.X;
        target.Q = builtInWhite.Y;
        target.R = builtInWhite.Z;
        if (DxCtrlSetSelfCorrectionTarget(s, p, target) != 0)
            return false;
    }
    // Only the Y of the maximum white is stored. A monitor without this setting skips the block
    // and the commit still counts as complete.
    if (DxCtrlSupportedMaxCandela(s, p)) {
        if (!(maxWhite.Y > 0))
            return false;
        if (DxCtrlSetMaxCandela(s, p, maxWhite.Y) != 0)
            return false;
    }
    return true;
}

DxError GamutUpdateProc::showColorPatch(const char* serial, const char* product, void* sensor, colour patch)
{
    return showPatchOnly(serial, product, sensor, patch);
}

DxError GamutUpdateProc::hideColorPatch(const char* serial, const char* product, void*)
{
    const int32_t r = DxCtrlHideColorPatch(serial, product);
    return dxIsFailure(r) ? MCCode::MonitorFailed : r;
}

bool GamutUpdateProc::onProgress(MCProgress step, const colour*, const colour*)
{
    // Maps the library's stages to a position out of 5: stage 10 shows as 2, and 0x8000 shows as
    // 4, ahead of stage 21 at 5. A stage not listed keeps -1 and reports nothing.
    int shown = -1;
    switch (step) {
    case 2: shown = 0; break;
    case 4: shown = 1; break;
    case 10: shown = 2; break;
    case 20: shown = 3; break;
    case 0x8000: shown = 4; break;
    case 21: shown = 5; break;
    default: break;
    }
    if (shown >= 0 && doer_)
        doer_->progress(static_cast<unsigned>(shown), 5);
    return true;
}

bool GamutUpdateProc::checkBrightnessPrecision(double target, double measured)
{
    // Above 300 the tolerance is relative: a target of 400 accepts 396.5 (0.00875) but not 396
    // (0.01). Up to and including 300 it is absolute: a target of 100 accepts 99.5 but not 99.
    const double d = target - measured;
    if (target > 300)
        return (d < 0 ? -d : d) / target < 0.01;
    return (d < 0 ? -d : d) < 1.0;
}
