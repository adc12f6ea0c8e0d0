/*
 * Controls a calibration run and gives its steps their services: patches, averaged readings,
 * progress, cancelling and precision checks. execute() marks the calibrator as running and calls
 * the derived calibrate(), which can pass its steps to runSequence. The steps call back into this
 * object, which forwards to the caller's registered callbacks. Failures travel as exceptions up to
 * runSequence or execute(), which turn them into result codes. One lock guards the run state and
 * the just calibrated white, so another thread can cancel or query during a run.
 */
#include "MCCalibrator.h"

#include <cmath>
#include <mutex>

#include "MCColour.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCLogic.h"
#include "logic/MCSensorControl.h"
#include "tseq/MCResultCodes.h"

// Null strings are stored as empty ones, because a std::string must not be built from a null
// pointer.
MCCalibrator::MCCalibrator(const char* serial, const char* product, void* sensor, unsigned flags)
    : serial_(serial ? serial : ""), product_(product ? product : ""), sensor_(sensor), flags_(flags)
{
}

MCCalibrator::~MCCalibrator() = default;

matrixtmp<double> MCCalibrator::emulationMatrix() const { return IdentityMatrix(); }

colour MCCalibrator::justCalibratedWhite() const
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    return justCalibratedWhite_;
}

void MCCalibrator::setJustCalibratedWhite(const colour& c)
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    justCalibratedWhite_ = c;
}

// Without an explicit sensor, the one given at construction is used; measure() follows the same
// rule.
DxError MCCalibrator::showColorPatch(double r, double g, double b, void* sensor)
{
    return baseCallbacks_.showColorPatch(serial(), product(), sensor ? sensor : sensor_, colour_with_RGB(r, g, b));
}

DxError MCCalibrator::hideColorPatch() { return baseCallbacks_.hideColorPatch(serial(), product()); }

// Progress is reported before and after the readings, and a false answer to either report cancels.
// The second report comes after out is written, so out can hold a full average although Cancelled
// is returned. A count of 0 or less takes one reading.
DxError MCCalibrator::measure(colour* out, int count, void* sensor)
{
    const colour patch = baseCallbacks_.currentPatch();
    if (!reportProgress(0, &patch, nullptr))
        return MCCode::Cancelled;
    const int n = count > 0 ? count : 1;
    void* device = sensor ? sensor : sensor_;
    double sumX = 0.0, sumY = 0.0, sumZ = 0.0;
    DxError last = 0;
    for (int i = 0; i < n; ++i) {
        colour reading{};
        last = baseCallbacks_.measure(device, &reading);
        if (last < 0)
            return last;
        sumX += reading.X;
        sumY += reading.Y;
        sumZ += reading.Z;
    }
    out->X = sumX / n;
    out->Y = sumY / n;
    out->Z = sumZ / n;
    // x and y are derived from the averaged X, Y and Z, not averaged themselves, so they match the
    // values just stored.
    Colour_XYZ2xy(out);
    if (!reportProgress(0, &patch, out))
        return MCCode::Cancelled;
    // A non-negative code counts as a usable reading; the one from the last reading is passed on.
    return last;
}

void MCCalibrator::measureOrThrow(colour* out, int count, void* sensor)
{
    const DxError result = measure(out, count, sensor);
    if (result < 0)
        MCThrow(result);
}

// Code 0 accompanies a patch or reading without moving the stored progress, so progress() keeps
// the last stage reached. False means the caller wants to stop.
bool MCCalibrator::reportProgress(const MCProgress& code, const colour* patch, const colour* measured)
{
    if (code != 0)
        progress_ = code;
    return baseCallbacks_.progress(code, patch, measured);
}

DxError MCCalibrator::setCorrelationData(DxBool flag, const colour* white)
{
    return swingSensorCallback_.setCorrelationData(sensor_, flag, white);
}

bool MCCalibrator::cancelRequested() const
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    return (state_ & kStateCancel) != 0;
}

// The request is cleared before the throw, so it stops the sequence once. Finishing steps that
// call this afterwards go on unless a new cancel has arrived.
void MCCalibrator::checkCancel()
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    if (state_ & kStateCancel) {
        state_ &= ~kStateCancel;
        MCThrow(MCCode::Cancelled);
    }
}

namespace {

// NaN compares false, so it never passes.
bool deltaEBelow(const colour& target, const colour& measured, double limit)
{
    return std::fabs(CIEDeltaE(target, measured)) < limit;
}

} // namespace

// Registered checks replace the built-in limits entirely. Without them, targets above 300 allow a
// relative error below 1 percent and the rest an absolute error below 1. For a target of 400, 403
// passes (0.0075) and 405 fails (0.0125); for 100, 100.9 passes and 101 fails.
bool MCCalibrator::checkBrightnessPrecision(double target, double measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kPrecisionBrightness, target, measured);
    if (target > 300.0)
        return std::fabs(target - measured) / target < 0.01;
    return std::fabs(target - measured) < 1.0;
}

// Of the built-in colour difference limits this is the tightest: 0.2, against 0.5 for black
// balance, 1.0 for gamut, and 0.5 or 0.3 for gray.
bool MCCalibrator::checkWhitePrecision(const colour& target, const colour& measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kPrecisionWhite, target, measured);
    return deltaEBelow(target, measured, 0.2);
}

bool MCCalibrator::checkBlackLevelPrecision(double target, double measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kPrecisionBlackLevel, target, measured);
    return std::fabs(target - measured) < 0.05;
}

bool MCCalibrator::checkBlackBalancePrecision(const colour& target, const colour& measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kPrecisionBlackBalance, target, measured);
    return deltaEBelow(target, measured, 0.5);
}

bool MCCalibrator::checkGamutPrecision(unsigned kind, const colour& target, const colour& measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kind, target, measured);
    return deltaEBelow(target, measured, 1.0);
}

bool MCCalibrator::checkGrayPrecision(unsigned tone, const colour& target, const colour& measured) const
{
    if (precisionCallbacks_.isAvailable())
        return precisionCallbacks_.checkPrecision(kPrecisionGray | (tone & 0xFFFFu), target, measured);
    const unsigned darkLimit = (flags_ & kFlag10BitLUT) ? 256u : 64u;
    return deltaEBelow(target, measured, tone <= darkLimit ? 0.5 : 0.3);
}

// Runs on the calling thread and returns when the sequence has ended. The running bit is tested
// and set under one lock, so of two simultaneous calls one gets AlreadyRunning.
DxError MCCalibrator::execute()
{
    {
        std::lock_guard<MCCriticalSection> guard(lock_);
        if (state_ & kStateRunning)
            return MCCode::AlreadyRunning;
        if (!baseCallbacks_.isAvailable())
            return MCCode::Missing;
        // A stale cancel request from before the run is dropped.
        state_ = kStateRunning;
    }
    // The calibrator is idle again however the sequence ends.
    struct Idle {
        MCCalibrator& c;
        ~Idle()
        {
            std::lock_guard<MCCriticalSection> guard(c.lock_);
            c.state_ = 0;
        }
    } idle{*this};
    // The lock is not held here, so cancel() and isRunning() can get in from other threads. These
    // handlers also cover failures outside runSequence, such as a step that cannot be made.
    try {
        return calibrate();
    } catch (const dxerror_exception& e) {
        return MCErrorCode(e);
    } catch (const std::exception&) {
        return MCCode::Unexpected;
    }
}

// Records the request and returns at once; the run stops when a step next calls checkCancel().
// Outside a run nothing is recorded and the answer is Missing.
DxError MCCalibrator::cancel()
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    if (!(state_ & kStateRunning))
        return MCCode::Missing;
    state_ |= kStateCancel;
    return MCCode::Success;
}

bool MCCalibrator::isRunning()
{
    std::lock_guard<MCCriticalSection> guard(lock_);
    return (state_ & kStateRunning) != 0;
}

void MCCalibrator::setBaseCallback(MCPatchCallback patch, MCMeasureCallback measure, MCProgressCallback progress,
                                   void* user)
{
    baseCallbacks_.assign(patch, measure, progress, user);
}

void MCCalibrator::setCheckPrecisionCallback(MCCheckPrecisionDoubleCallback doubleFn,
                                             MCCheckPrecisionColourCallback colourFn, void* user)
{
    precisionCallbacks_.assign(doubleFn, colourFn, user);
}

void MCCalibrator::setSwingSensorCallback(MCCorrelationDataCallback fn, void* user)
{
    swingSensorCallback_.assign(fn, user);
}

int32_t MCCalibrator::deviceID() const { return sensor_ ? MCSensorControl::current().deviceID(sensor_) : 0; }

// The first exception ends the adjusting steps and fixes the code to return. It is held back until
// the finishing steps have run.
DxError MCCalibrator::runSequence(const std::vector<Logic::MCLogic*>& adjusting,
                                  const std::vector<Logic::MCLogic*>& finishing)
{
    DxError result = MCCode::Success;
    try {
        for (Logic::MCLogic* step : adjusting)
            step->exec(this);
    } catch (const dxerror_exception& e) {
        result = MCErrorCode(e);
    } catch (...) {
        result = MCCode::Unexpected;
    }
    // The sensor and the monitor are given back after success, failure and cancellation alike.
    for (Logic::MCLogic* step : finishing)
        step->exec(this);
    // Code 26 is reported on success only, after the finishing steps, and the answer of that
    // callback no longer affects the result.
    if (result == MCCode::Success)
        reportProgress(26, nullptr, nullptr);
    return result;
}
