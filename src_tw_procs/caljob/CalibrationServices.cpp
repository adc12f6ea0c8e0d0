/*
 * Serves the engines while they calibrate: it shows patches, takes readings, judges them against
 * the request's tolerances, sets up the sensor and reports progress. An engine shows a patch,
 * which waits for the screen to settle, and then measures. Each progress step also reapplies the
 * sensor correction that suits the current phase. The methods share the request, the patch
 * delegate and the current phase. prepareSensor and storeSensor form a pair around the use of a
 * sensor that sits on the monitor.
 */
#include "caljob/CalibrationServices.h"

#include <cmath>

#include "calibration/ColourFormulas.h"
#include "calibration/EstimateLuminance.h"
#include "caljob/CalibrationEngines.h"
#include "caljob/CalibrationJobCodes.h"
#include "caljob/CalibrationMessages.h"
#include "calutils/CalibrationUtils.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "meterhub/MeterHub.h"
#include "monitor/TWMonitorUtils.h"
#include "patch/CommonDoerDelegate.h"
#include "twbase/dxerror_exception.h"
#include "vora/FlexByteArray.h"

using caljob::code;

namespace {

// The limit is that of a signed 32-bit number with six decimals, 2147.483647: a Y of 2000 passes,
// 2200 does not.
bool overflows(const colour& c)
{
    const double limit = 2147483647.0;
    return c.X * 1000000.0 > limit || c.Y * 1000000.0 > limit || c.Z * 1000000.0 > limit;
}

} // namespace

CalibrationServices::CalibrationServices() = default;

CalibrationServices::~CalibrationServices() = default;

bool CalibrationServices::onProgress(MCProgress step, const colour* patch, const colour* measured)
{
    const vora::CalibrationProgressPhase phase =
        CalibrationEngines::mapLibraryStep(step, request_.target.policy, request_.target.blackType);
    // The pointers may be null, and a step without a phase has no useful colours; in both cases
    // black stands in, so progress always gets valid references.
    if (phase == vora::CalibrationPhaseNone || !patch || !measured)
        return progress(phase, 0, 0, colour{}, colour{});
    return progress(phase, 0, 0, *patch, *measured);
}

bool CalibrationServices::checkBrightnessPrecision(double target, double measured)
{
    // Above 300 the tolerance is relative, one percent, in place of the request's fixed one. For a
    // target of 400, 397 passes (0.0075) and 395 fails (0.0125). A target of exactly 300 still
    // uses the fixed tolerance.
    if (target > 300.0)
        return std::fabs(target - measured) / target < 0.01;
    return std::fabs(target - measured) < request_.threshold.brightnessTolerance;
}

bool CalibrationServices::checkWhitePrecision(colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < request_.threshold.whiteDeltaE;
}

bool CalibrationServices::checkBlackLevelPrecision(double target, double measured)
{
    return std::fabs(target - measured) < request_.threshold.blackLevelTolerance;
}

bool CalibrationServices::checkBlackBalancePrecision(colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < request_.threshold.blackBalanceDeltaE;
}

bool CalibrationServices::checkGamutPrecision(unsigned, colour target, colour measured)
{
    return calc_formulas::deltaE76(target, measured) < request_.threshold.gamutDeltaE;
}

bool CalibrationServices::checkGrayPrecision(unsigned tone, colour target, colour measured)
{
    // Tones 0 to 64 use the low limit, 65 and up the high one.
    const double limit = tone < 65 ? request_.threshold.grayDeltaELow : request_.threshold.grayDeltaEHigh;
    return calc_formulas::deltaE76(target, measured) < limit;
}
bool CalibrationServices::progress(vora::CalibrationProgressPhase phase, int a, int b, const colour& patch,
                                   const colour& measured)
{
    // A step without a phase repeats the last known one, so the front end does not see its phase
    // fall back to none.
    if (phase != vora::CalibrationPhaseNone)
        currentPhase_ = phase;
    applySensorCorrection(static_cast<vora::CalibrationProgressPhase>(currentPhase_));
    vora::FlexByteArray out;
    CalibrationMessages::writeProgress(out, currentPhase_, a, b, patch, measured);
    send("FlexTWCalibrationProgress", out.data(), static_cast<unsigned>(out.size()));
    return true;
}

// Picks the correction from the request's type, the phase and whether the sensor is built in.
// Where a special correction fails, the plain one takes its place, and the method returns 0 in
// every case, so a failed correction does not stop the run.
int32_t CalibrationServices::applySensorCorrection(vora::CalibrationProgressPhase phase)
{
    void* h = request_.sensor.handle;
    const int32_t id = request_.deviceID();
    int32_t kind = request_.sensor.correctionType;
    // Type 1 counts as type 0 when the gamut or measure phase begins. Only the local copy changes,
    // so the next call for another phase uses type 1 again.
    if (kind == 1 && (phase == vora::CalibrationPhaseGamutBegin || phase == vora::CalibrationPhaseMeasureBegin))
        kind = 0;
    const bool builtIn = CalibrationRequest::isBuiltInOrSwing(id);
    const uint16_t revision =
        static_cast<uint16_t>(DxCtrlGetPanelRevision(request_.serial.c_str(), request_.product.c_str()));
    switch (kind) {
    case 0:
        if (builtIn)
            MDApplyPlainCorrection(h);
        else if (dxIsFailure(MDApplyEmissionCorrection(h, 0, request_.product.c_str(), revision)))
            MDApplyPlainCorrection(h);
        break;
    case 1:
        if (builtIn) {
            if (dxIsFailure(MDApply10DegCorrectionFor2DegCorrelatedMeasurement(h)))
                MDApplyPlainCorrection(h);
        } else if (dxIsFailure(MDApplyEmissionCorrection(h, 1, request_.product.c_str(), revision))) {
            MDApplyPlainCorrection(h);
        }
        break;
    case 3:
        // The plain correction goes first and the extra index is set on top of it.
        MDApplyPlainCorrection(h);
        MDSetExCorrectionIndex(h, static_cast<uint32_t>(request_.sensor.exCorrectionIndex));
        break;
    default:
        if (builtIn) {
            // A built-in sensor with neither a correlation matrix nor a correlation ID gets no
            // call here and keeps the correction it has.
            if ((request_.sensor.correlationMatrixID != 0 || request_.sensor.correlationID != 0) &&
                dxIsFailure(MDApplyPlainCorrectionFor2DegCorrelatedMeasurement(h)))
                MDApplyPlainCorrection(h);
        } else {
            MDApplyPlainCorrection(h);
        }
        break;
    }
    return 0;
}

int32_t CalibrationServices::measureWhiteWithIFS(colour* white)
{
    if (twqz::clock::stopping())
        return code(TWCode::kCancelled);
    return MeasureWhiteWithIFS(request_.serial, request_.product, doer_.get(), white);
}

int32_t CalibrationServices::showColorPatch(const colour* patch)
{
    // While the process stops, no engine gets another patch or reading, whatever it does on a cancel.
    if (twqz::clock::stopping())
        return code(TWCode::kCancelled);
    if (!doer_ || !patch || !doer_->showColorPatch(*patch))
        return code(vora::kErrorGeneral);
    // The wait is part of showing the patch, so an engine can measure as soon as this returns. A
    // patch drawn by the monitor itself needs 400 ms, one drawn on the screen 750.
    twqz::clock::wait(doer_->useHardwarePatch() ? 400 : 750);
    return 0;
}

// Measures whatever is on the screen. The result is zeroed before anything can fail, so an earlier
// reading never passes for a new one.
int32_t CalibrationServices::measureXYZ(colour* result)
{
    if (!result)
        return code(TWCode::kSensorFailure);
    *result = colour{};
    if (twqz::clock::stopping())
        return code(TWCode::kCancelled);
    // Any negative code is a reading that did not happen, the two tolerated codes included:
    // an engine must never go on with an unmeasured, zero colour.
    if (MDMeasureXYZ(request_.sensor.handle, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(TWCode::kSensorFailure);
    }
    twqz::clock::wait(10);
    return 0;
}

// Differs from the overload with the arguments the other way round: a failure here is the general
// error instead of a sensor failure, and there is no pause after the reading. Swapping the
// arguments therefore changes behaviour.
int32_t CalibrationServices::measureXYZ(colour patch, colour* result)
{
    if (!result)
        return code(vora::kErrorGeneral);
    *result = colour{};
    if (twqz::clock::stopping())
        return code(TWCode::kCancelled);
    if (MDMeasureXYZWithPatch(request_.sensor.handle, patch, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(vora::kErrorGeneral);
    }
    return 0;
}

int32_t CalibrationServices::measureXYZ(colour* result, colour patch)
{
    if (!result)
        return code(TWCode::kSensorFailure);
    *result = colour{};
    if (twqz::clock::stopping())
        return code(TWCode::kCancelled);
    if (MDMeasureXYZWithPatch(request_.sensor.handle, patch, result) < 0 || overflows(*result)) {
        *result = colour{};
        return code(TWCode::kSensorFailure);
    }
    twqz::clock::wait(10);
    return 0;
}

bool CalibrationServices::isJETISensor()
{
    const int32_t id = request_.deviceID();
    return id == 155 || id == 158;
}

int32_t CalibrationServices::SetSync()
{
    // Other sensors have no sync to set, and that counts as success.
    if (!isJETISensor())
        return 0;
    return dxIsFailure(MDSetDeviceOptionValue(request_.sensor.handle, MD_OPT_SYNCSET, 0)) ? code(TWCode::kSensorFailure)
                                                                                          : 0;
}

// Chooses the integration time from the luminance expected for the patch: 2000 above 4.0,
// otherwise 5000, so an estimate of exactly 4.0 takes the longer one. time holds what the device
// is set to and must be kept by the caller between calls.
int32_t CalibrationServices::SetMeasurementTime(colour patch, int* time, std::vector<std::pair<double, double>> history,
                                                double luminance)
{
    if (!time || !CalibrationRequest::isTimed(request_.deviceID()))
        return 0;
    // An estimate needs either a known luminance or two saved points; without them the present
    // time stays.
    if (luminance == 0 && history.size() != 2)
        return 0;
    void* h = request_.sensor.handle;
    double estimate = 0;
    int32_t r = EstimateCurrentLuminance(request_.serial.c_str(), request_.product.c_str(), patch, history, luminance,
                                         &estimate);
    if (!dxIsFailure(r)) {
        const int32_t wanted = estimate > 4.0 ? 2000 : 5000;
        // The device is addressed only when the time really changes, and time follows only once
        // the device has accepted it.
        if (*time != wanted) {
            r = MDSetDeviceOptionValue(h, MD_OPT_MEASUREMENT_TIME, wanted);
            if (!dxIsFailure(r))
                *time = wanted;
        }
    }
    // Reached when either the estimate or the setting failed. The sensor goes back to the longer
    // time, which also suits dark patches, before the error is reported.
    if (dxIsFailure(r)) {
        MDSetDeviceOptionValue(h, MD_OPT_MEASUREMENT_TIME, 5000);
        *time = 5000;
        return r == MCCode::MonitorFailed ? code(TWCode::kMonitorFailure) : code(TWCode::kSensorFailure);
    }
    return 0;
}

int32_t CalibrationServices::ResetMeasurementTime(int* time)
{
    if (!CalibrationRequest::isTimed(request_.deviceID()))
        return 0;
    if (dxIsFailure(MDSetDeviceOptionValue(request_.sensor.handle, MD_OPT_MEASUREMENT_TIME, 5000)))
        return code(TWCode::kSensorFailure);
    if (time)
        *time = 5000;
    return 0;
}

// Collects the two points of brightness ratio and raw luminance that SetMeasurementTime works
// from. Once two are there, or when luminance is 0, it does nothing.
int32_t CalibrationServices::SaveMeasurementResult(double& luminance, std::vector<std::pair<double, double>>& history)
{
    if (!CalibrationRequest::isTimed(request_.deviceID()) || luminance == 0 || history.size() >= 2)
        return 0;
    double ratio = 0;
    if (dxIsFailure(GetBrightnessRatio(request_.serial.c_str(), request_.product.c_str(), &ratio)))
        return code(TWCode::kMonitorFailure);
    // A second point at the same ratio would add nothing to estimate from, so the method waits for
    // a different one.
    if (!history.empty() && ratio == history.front().first)
        return 0;
    double raw = 0;
    if (dxIsFailure(CalcRawLuminance(request_.serial.c_str(), request_.product.c_str(), luminance, &raw)))
        return 0;
    const bool first = history.empty();
    history.emplace_back(ratio, raw);
    // Only the first point changes the caller's luminance, from the measured to the raw value.
    if (first)
        luminance = raw;
    return 0;
}

int32_t CalibrationServices::BlackCancel()
{
    if (doer_)
        doer_->showColorPatch(colour{});
    // The black patch must have settled before the sensor takes its new dark reference from it.
    twqz::clock::wait(1000);
    return dxIsFailure(MDUpdateBlackCancelParam(request_.sensor.handle)) ? code(TWCode::kSensorFailure) : 0;
}

int32_t CalibrationServices::setCorrelationMatrix()
{
    const int32_t r =
        MDApplyCorrelationMatrix(request_.sensor.handle, static_cast<uint32_t>(request_.sensor.correlationMatrixID));
    return dxIsFailure(r) ? code(TWCode::kSensorFailure) : 0;
}

int32_t CalibrationServices::setCorrelationData(bool keep9Points, const colour* white)
{
    if (!CalibrationRequest::isSwing(request_.deviceID()))
        return 0;
    void* h = request_.sensor.handle;
    const uint32_t id = static_cast<uint32_t>(request_.sensor.correlationID);
    // With a white colour the luminance level correction is worked out anew from it; a null white
    // applies the stored correlation alone.
    const int32_t r = white ? MDApplyCorrelationCorrectionWithRecalcLuminanceLevelCorrection(h, id, *white)
                            : MDApplyCorrelationCorrection(h, id);
    if (dxIsFailure(r))
        return code(TWCode::kSensorFailure);
    // Comes after the correlation has been applied, and a failure here is reported although that
    // correlation is already in force.
    if (!keep9Points && dxIsFailure(MDClear9PointsCorrelationCorrection(h)))
        return code(TWCode::kSensorFailure);
    return 0;
}

// Gets a swing sensor or the front sensor (304) ready; other sensors need nothing. A swing sensor
// is calibrated in the dark, with a black patch and the backlight off, while the front sensor gets
// its flatfield setting and correlation matrix. A failed dxCheck ends in the handler below, which
// restores the screen.
int32_t CalibrationServices::prepareSensor()
{
    const int32_t id = request_.deviceID();
    if (!CalibrationRequest::isSwing(id) && id != 304)
        return 0;
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    void* h = request_.sensor.handle;
    // The screen as the preparation found it, after a failure or a stop in the dark.
    const auto putBack = [s, p] {
        // Neither result is checked, so a failure to hide the patch does not keep the backlight
        // off.
        DxCtrlHideColorPatch(s, p);
        DxCtrlSetBackLightState(s, p, 1);
    };
    try {
        // Only a sensor with an arm can take it out; for the front sensor the call would fail.
        if (MDHasArm(h))
            dxCheck(MDTakeOutArm(h));
        dxCheck(TWMonitorGenerateFillBlackColorPatch(request_.serial, request_.product));
        if (CalibrationRequest::isSwing(id)) {
            dxCheck(DxCtrlSetBackLightState(s, p, 0));
            // A stop at this point finds the backlight off, so the screen must be put back before
            // leaving. The longer wait further down needs no such step, as light and patch are
            // already restored by then.
            if (!settle(1000)) {
                putBack();
                return code(TWCode::kCancelled);
            }
            dxCheck(MDCalibrate(h));
            dxCheck(DxCtrlSetBackLightState(s, p, 1));
            dxCheck(DxCtrlHideColorPatch(s, p));
            if (!settle(10000))
                return code(TWCode::kCancelled);
        } else {
            if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
                dxCheck(DxCtrlSetFlatfieldBrightImproveSetting(s, p, 0));
            setCorrelationMatrix();
        }
    } catch (const dxerror_exception&) {
        putBack();
        return code(TWCode::kSensorFailure);
    }
    return 0;
}

// Returns true when the full time has passed and false when a stop was requested meanwhile, which
// callers report as cancelled.
bool CalibrationServices::settle(double ms) const
{
    return twqz::clock::waitUnless(ms, [this] { return stopRequested_.load(); });
}

// The counterpart of prepareSensor: it takes the arm back in and returns the flatfield setting to
// its default. Sensors that prepareSensor skips are skipped here too and give 0.
int32_t CalibrationServices::storeSensor()
{
    const int32_t id = request_.deviceID();
    const char* s = request_.serial.c_str();
    const char* p = request_.product.c_str();
    void* h = request_.sensor.handle;
    int32_t r = 0;
    if (CalibrationRequest::isSwing(id)) {
        if (MDHasArm(h))
            r = MDTakeInArm(h);
    } else if (id == 304) {
        if (DxCtrlSupportedFlatfieldBrightImproveSetting(s, p))
            r = DxCtrlSetFlatfieldBrightImproveSettingDefault(s, p);
        // The arm moves only if the setting before it succeeded, so r still holds the first
        // failure.
        if (!dxIsFailure(r) && MDHasArm(h))
            r = MDTakeInArm(h);
    }
    return dxIsFailure(r) ? code(TWCode::kSensorFailure) : 0;
}

void CalibrationServices::send(const char* name, const unsigned char* bytes, unsigned length)
{
    connection_.sendBytesAsync(name, bytes, length);
}
