/*
 * Runs one monitor calibration as a fixed sequence of steps, from preparing the monitor to storing
 * the final measurements. The steps set the monitor through DxCtrl calls and read colours through
 * the delegate, which shows patches and measures them. Later steps build on the monitor state and
 * the native colours that earlier ones leave in the members. Failures and cancellation travel as
 * exceptions up to calibrate(), which restores black insertion and turns the known ones into a
 * result code. A delegate must be set, by init() or the constructor that calls it, before a run
 * can start.
 */
#include "calibrator/MonitorCalibrator.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "TWProcsConfig.h"
#include "calibration/ACalibrationUtil.h"
#include "calibrator/CalibratorSupport.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "footmark/footmark.h"
#include "huecalc/huecalc.h"
#include "monitor/MonitorLocks.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"
#include "twbase/twerror_exception.h"

namespace vora {

using namespace calibrator_detail;

namespace {

// Assigning a fresh record also empties the tables and drops the old gamut matrix.
void clearResult(CPCalibrationResultData& r) { r = CPCalibrationResultData(); }

// Only the curve type needs a table; L* passes with an empty one. A default target is refused,
// because its type is the curve and its table is empty.
bool acceptableCurve(int32_t gammaType, const std::vector<double>& curve)
{
    return gammaType != CPTargetGammaCurve || curve.size() == 256 || curve.size() == 1024;
}

// The mean of the three readings of a white or black (X, Y, Z, x, y); the rest as in `rest`.
colour meanOf(const colour& rest, const colour& a, const colour& b, const colour& c)
{
    // x and y are averaged on their own, not derived from the mean X, Y and Z, so they can differ
    // slightly from X / (X + Y + Z).
    colour m = rest;
    m.X = (a.X + b.X + c.X) / 3.0;
    m.Y = (a.Y + b.Y + c.Y) / 3.0;
    m.Z = (a.Z + b.Z + c.Z) / 3.0;
    m.x = (a.x + b.x + c.x) / 3.0;
    m.y = (a.y + b.y + c.y) / 3.0;
    return m;
}

} // namespace

// Leaves the delegate null, so calibrate() answers kNotAccepted until init() has run.
MonitorCalibrator::MonitorCalibrator()
    : target(), threshold(), delegate(nullptr), nativeRed{}, nativeGreen{}, nativeBlue{}, nativeWhite{}, nativeBlack{},
      calibratedWhite{}, calibratedBlack{}, calibratedRed{}, calibratedGreen{}, calibratedBlue{}, currentPatch{},
      gamutMatrix(3, 3), result(), cancelRequested(false), savedBlackInsertion(false), lastWhiteLuminance(0),
      measurementTime(5000), syncPending(false)
{
}

MonitorCalibrator::MonitorCalibrator(const std::string& serial, const std::string& product,
                                     const CPCalibrationTarget& target, const CPCalibrationThreshold& threshold,
                                     MonitorCalibratorDelegateInterface* delegate)
    : MonitorCalibrator()
{
    // Throws dxerror_exception when a curve has an unusable size.
    init(serial, product, target, threshold, delegate);
}

// Keeps only the pointer to the delegate, so the delegate must outlive the run. The cancel flag is
// left as it is; the calibrate() overload with arguments clears it beforehand.
void MonitorCalibrator::init(const std::string& serial_, const std::string& product_,
                             const CPCalibrationTarget& target_, const CPCalibrationThreshold& threshold_,
                             MonitorCalibratorDelegateInterface* delegate_)
{
    // Checked before anything is assigned, so a refused target leaves the previous request and
    // result intact.
    if (!acceptableCurve(target_.gammaTypeR, target_.trcR) || !acceptableCurve(target_.gammaTypeG, target_.trcG) ||
        !acceptableCurve(target_.gammaTypeB, target_.trcB))
        throw dxerror_exception(TWCode::kMonitorFailure);
    serial = serial_;
    product = product_;
    target = target_;
    threshold = threshold_;
    delegate = delegate_;
    clearResult(result);
    nativeRed = nativeGreen = nativeBlue = nativeWhite = nativeBlack = colour{};
    calibratedWhite = calibratedBlack = calibratedRed = calibratedGreen = calibratedBlue = colour{};
    savedBlackInsertion = false;
    measurementTime = 5000;
    lastWhiteLuminance = 0;
    // Readings from an earlier monitor or target must not influence the measurement times of this
    // run.
    luminanceHistory.clear();
}

int32_t MonitorCalibrator::calibrate(const std::string& serial_, const std::string& product_,
                                     const CPCalibrationTarget& target_, const CPCalibrationThreshold& threshold_,
                                     MonitorCalibratorDelegateInterface* delegate_)
{
    // A cancel sent while no run was going on must not stop this one.
    cancelRequested = false;
    try {
        // The cancel flag was cleared before this call, so a cancel that arrives during the setup
        // still stops the run.
        init(serial_, product_, target_, threshold_, delegate_);
    } catch (const dxerror_exception&) {
        return static_cast<int32_t>(TWCode::kMonitorFailure);
    }
    return calibrate();
}

// Only raises a flag. The run ends at its next checkCancel(), and settle() watches the flag while
// it waits; the plain clock waits run to their end.
void MonitorCalibrator::cancel() { cancelRequested = true; }

// After a failed run this holds whatever the completed steps had stored.
CPCalibrationResultData MonitorCalibrator::getCalibrationResultData() const { return result; }

// A null pointer skips that colour.
void MonitorCalibrator::getNativeGamut(colour* red, colour* green, colour* blue, colour* white) const
{
    if (red)
        *red = nativeRed;
    if (green)
        *green = nativeGreen;
    if (blue)
        *blue = nativeBlue;
    if (white)
        *white = nativeWhite;
}

// Works on the request stored by init() and does not clear the previous result itself.
int32_t MonitorCalibrator::calibrate()
{
    if (!delegate)
        return static_cast<int32_t>(TWCode::kNotAccepted);

    int32_t code = 0;
    // Runs on every way out once the steps have started. It reads the code of the run, so it must
    // be called after that code is set: a failed restore is reported only when nothing else went
    // wrong.
    auto finish = [this, &code]() {
        try {
            restoreBlackInsertion();
        } catch (const dxerror_exception&) {
            // The run itself went through, but the monitor is not as it was: report it.
            if (code == 0)
                code = static_cast<int32_t>(vora::kErrorGeneral);
        }
        cancelRequested = false;
        delegate->ResetMeasurementTime(&measurementTime);
    };
    try {
        reset3DLUT();
        checkCancel();
        // Must come before the stop below; read afterwards, the setting would be 0 and the restore
        // would leave black insertion off.
        storeBlackInsertion();
        stopBlackInsertion();
        initializeMonitor();
        checkSensorPosition();
        measureNativeColors();
        // Needs the native primaries and white measured in the step before.
        setInitialGain();
        adjustBrightness();
        adjustGain();
        adjustBlack();
        adjustGamut();
        adjustGrayBalance();
        measureCalibratedColors();
        set6ColorSetting();
        setCalibrationExecutionTime();
        setBackLightLightingTime();
        measureSelfCorrectionTarget();
    } catch (const twerror_exception& e) {
        // These exceptions carry the code meant for the caller, such as kCancelled.
        code = static_cast<int32_t>(e.code);
    } catch (const dxerror_exception&) {
        // The code inside this exception is dropped and the caller sees a general error.
        code = static_cast<int32_t>(vora::kErrorGeneral);
    } catch (...) {
        // Unknown exceptions are passed on, but the monitor is restored first.
        finish();
        throw;
    }
    finish();
    return code;
}

// Leaves the flag set; the end of the run clears it.
void MonitorCalibrator::checkCancel()
{
    if (cancelRequested)
        throw twerror_exception(TWCode::kCancelled);
}

// A wait that was cut short ends in the kCancelled exception, so a caller never goes on with a
// monitor that has not settled.
void MonitorCalibrator::settle(double ms)
{
    twqz::clock::waitUnless(ms, [this] { return cancelRequested.load(); });
    checkCancel();
}

// The six seconds are spent only when the call returns 0; any other result is passed over without
// an error.
void MonitorCalibrator::enableTemperatureCompensationAndSettle()
{
    if (MonitorLocks::GetInstance()->EnableFlatfieldAndGammaTemperatureCompensation(serial.c_str(), product.c_str(),
                                                                                    0) == 0)
        settle(6000);
}

// The first supported feature decides, and a monitor with neither is left alone. These waits
// ignore a cancel, which the check right after this step in calibrate() picks up.
void MonitorCalibrator::reset3DLUT()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (supported(DxCtrlSupportedMediaEmu(s, p))) {
        monitorCall(DxCtrlReset(s, p, 4));
        twqz::clock::wait(100);
        monitorCall(DxCtrlReset(s, p, 5));
        twqz::clock::wait(200);
    } else if (supported(DxCtrlSupported3DLUT(s, p))) {
        monitorCall(DxCtrlReset(s, p, 3));
        twqz::clock::wait(1000);
    }
}

// Without support the saved value stays false, and the restore skips the monitor by the same test.
void MonitorCalibrator::storeBlackInsertion()
{
    if (DxCtrlSupportedBlackInsertion(serial.c_str(), product.c_str()) != 1)
        return;
    int32_t value = 0;
    dxCheckRead(DxCtrlGetBlackInsertion(serial.c_str(), product.c_str(), &value));
    savedBlackInsertion = value != 0;
}

void MonitorCalibrator::stopBlackInsertion()
{
    if (DxCtrlSupportedBlackInsertion(serial.c_str(), product.c_str()) != 1)
        return;
    dxCheck(DxCtrlSetBlackInsertion(serial.c_str(), product.c_str(), 0));
}

void MonitorCalibrator::restoreBlackInsertion()
{
    if (DxCtrlSupportedBlackInsertion(serial.c_str(), product.c_str()) != 1)
        return;
    dxCheck(DxCtrlSetBlackInsertion(serial.c_str(), product.c_str(), savedBlackInsertion ? 1 : 0));
}

// The two preparations differ mainly in brightness, in how the direct matrix is reset and in
// centring the six-colour controls.
void MonitorCalibrator::initializeMonitor()
{
    if (TWMonitorIsUnstablePanel(serial, product))
        initializeUnstablePanel();
    else
        initializeStablePanel();
}

namespace {

// The preset mode and calibration flavour both preparations start with; `settle` waits out the flavour change.
void preparePresetAndFlavor(const char* s, const char* p, int32_t preset, const std::function<void(double)>& settle)
{
    // With getIsQZ() set, the preset mode stays as it is.
    if (!TWProcsConfig::Inst()->getIsQZ()) {
        monitorCall(DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{preset}));
        twqz::clock::wait(500);
    }
    if (supported(DxCtrlSupportedFlavor(s, p))) {
        int32_t flavor = 0;
        // A flavour that is already 2 saves the write and the three seconds. One that cannot be
        // read is left unchanged and does not stop the run.
        if (!dxReadFailed(DxCtrlGetFlavor(s, p, &flavor)) && flavor != 2) {
            monitorCall(DxCtrlSetFlavor(s, p, 2));
            settle(3000);
        }
    }
}

// Entry 128, for example, is (128 / 255)^2.2, about 0.22.
std::vector<double> gamma22Table() { return powerTable(256, 2.2); }

} // namespace

// Brings the monitor to full brightness and contrast with a neutral matrix and equal curves, so
// the native colours are measured from a known state. The reset precedes these writes so that it
// cannot undo them.
void MonitorCalibrator::initializeStablePanel()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    reportPhase(CalibrationPhaseInitializeBegin);
    preparePresetAndFlavor(s, p, getPresetModeForCalibration(), [this](double ms) { settle(ms); });
    DxCtrlReset(s, p, 1); // its result tells nothing the next writes would not
    monitorCall(DxCtrlSetBrightnessForPercentage(s, p, 1.0));
    if (DxCtrlSupportedContrast(s, p) == 1)
        monitorCall(DxCtrlSetContrastForPercentage(s, p, 1.0));
    setDirectMatrix(identity3());
    const std::vector<double> lut = gamma22Table();
    setLut(lut, lut, lut);
    reportPhase(CalibrationPhaseInitializeEnd);
    checkCancel();
}

void MonitorCalibrator::initializeUnstablePanel()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    reportPhase(CalibrationPhaseInitializeBegin);
    preparePresetAndFlavor(s, p, getPresetModeForCalibration(), [this](double ms) { settle(ms); });
    const bool contrast = DxCtrlSupportedContrast(s, p) == 1;
    // The start depends on the target: the minimum begins at 0 percent, the maximum at 100
    // percent, and a given value keeps the brightness the monitor has.
    switch (target.brightnessType) {
    case 1: monitorCall(DxCtrlSetBrightnessForPercentage(s, p, 0.0)); break;
    case 0:
        monitorCall(DxCtrlSetBrightnessForPercentage(s, p, 1.0));
        // A monitor without contrast control refuses the write; that is no reason to stop.
        if (contrast)
            monitorCall(DxCtrlSetContrastForPercentage(s, p, 1.0));
        break;
    default: break;
    }
    // Applies to every brightness type, including those for which the switch left contrast alone.
    if (contrast)
        monitorCall(DxCtrlSetContrastForPercentage(s, p, 1.0));
    resetDirectMatrix();
    const std::vector<double> lut = gamma22Table();
    setLut(lut, lut, lut);

    long low = 0, high = 0;
    // Must be a strict read: a code that passes for success on a write would leave both limits at
    // 0 and put the controls at a false centre.
    monitorRead(DxCtrlGetRange6ColorsHue2(s, p, &low, &high));
    // Integer division drops a half, so a range of 0 to 255 gives 127. The limits are reused for
    // each control, so the middle is computed again after every range read.
    int32_t mid = static_cast<int32_t>((low + high) / 2);
    monitorCall(DxCtrlSetRedHue2(s, p, mid));
    monitorCall(DxCtrlSetGreenHue2(s, p, mid));
    monitorCall(DxCtrlSetBlueHue2(s, p, mid));
    monitorCall(DxCtrlSetCyanHue2(s, p, mid));
    monitorCall(DxCtrlSetMagentaHue2(s, p, mid));
    monitorCall(DxCtrlSetYellowHue2(s, p, mid));
    monitorRead(DxCtrlGetRange6ColorsSaturation2(s, p, &low, &high));
    mid = static_cast<int32_t>((low + high) / 2);
    monitorCall(DxCtrlSetRedSaturation2(s, p, mid));
    monitorCall(DxCtrlSetGreenSaturation2(s, p, mid));
    monitorCall(DxCtrlSetBlueSaturation2(s, p, mid));
    monitorCall(DxCtrlSetCyanSaturation2(s, p, mid));
    monitorCall(DxCtrlSetMagentaSaturation2(s, p, mid));
    monitorCall(DxCtrlSetYellowSaturation2(s, p, mid));
    // Lightness is optional, whereas a failure in the hue or saturation calls above ends the run.
    if (supported(DxCtrlSupported6ColorsLightness(s, p))) {
        monitorRead(DxCtrlGetRange6ColorsLightness(s, p, &low, &high));
        mid = static_cast<int32_t>((low + high) / 2);
        monitorCall(DxCtrlSetRedLightness(s, p, mid));
        monitorCall(DxCtrlSetGreenLightness(s, p, mid));
        monitorCall(DxCtrlSetBlueLightness(s, p, mid));
        monitorCall(DxCtrlSetCyanLightness(s, p, mid));
        monitorCall(DxCtrlSetMagentaLightness(s, p, mid));
        monitorCall(DxCtrlSetYellowLightness(s, p, mid));
    }
}

// The order of the tests matters: preset 28 wins over an emulation target, and 7 is the fallback
// when neither condition holds.
int32_t MonitorCalibrator::getPresetModeForCalibration()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    if (DxCtrlHasPresetMode(s, p, 28) == 1) {
        DxCtrlPresetMode mode{0};
        // A failed read throws, so the initial mode 0 is never returned by mistake.
        monitorRead(DxCtrlGetCurrentCalibrationPM(s, p, &mode));
        return mode.number;
    }
    if (hasEmulationTarget() && DxCtrlHasPresetMode(s, p, 10) == 1)
        return 10;
    return 7;
}

// All six coordinates must be positive. A colour that was never filled in has zeros, so one
// missing primary is enough for false.
bool MonitorCalibrator::hasEmulationTarget() const
{
    return target.red.x > 0 && target.red.y > 0 && target.green.x > 0 && target.green.y > 0 && target.blue.x > 0 &&
           target.blue.y > 0;
}

void MonitorCalibrator::checkSensorPosition()
{
    const colour black = measureColorPatch(patchOf(0, 0, 0));
    // Set between the two patches so that the sensor is synchronised on the white that follows,
    // with the backlight's light visible to it.
    syncPending = true;
    const colour white = measureColorPatch(patchOf(1, 1, 1));
    nativeWhite = white;
    nativeBlack = black;
    // A reading this flat suggests the sensor does not see the screen. White 100 and black 0.2
    // pass with 99.8; white 9 and black 0.2 are refused, while a difference of exactly 10 passes.
    // Both colours are stored before the test, so they remain available after a refusal.
    if (white.Y - black.Y < 10.0)
        throw twerror_exception(TWCode::kWhiteBlackTooClose);
    checkCancel();
}

void MonitorCalibrator::measureNativeColors()
{
    reportPhase(CalibrationPhaseNativeBegin);
    // Replaces the single white and black readings of the position check with means of three.
    measurePrimaryColors(&nativeRed, &nativeGreen, &nativeBlue, &nativeWhite, &nativeBlack);
    reportPhase(CalibrationPhaseNativeEnd);
}

void MonitorCalibrator::measureCalibratedColors()
{
    reportPhase(CalibrationPhaseMeasureBegin);
    measurePrimaryColors(&calibratedRed, &calibratedGreen, &calibratedBlue, &calibratedWhite, &calibratedBlack);
    // Has to follow the measurement, because it takes over the calibrated colours into the result.
    updateMeasurementResult();
    reportPhase(CalibrationPhaseMeasureEnd);
}

// Finds the mix of native red, green and blue that gives the target white and writes it as channel
// gains. This is a starting point for adjustGain(), computed from the native colours without a
// further measurement.
void MonitorCalibrator::setInitialGain()
{
    const matrixtmp<double> m = CalcXYZtoRGBMatrix(nativeRed, nativeGreen, nativeBlue, nativeWhite);
    colour white{};
    // The native luminance only sets a scale, which the normalisation below removes; the target's
    // chromaticity decides the ratio of the gains.
    white.Y = nativeWhite.Y;
    white.x = target.white.x;
    white.y = target.white.y;
    COLOUR_Yxy2XZ(&white);
    const double xyz[3] = {white.X, white.Y, white.Z};
    matrixtmp<double> gains = m * matrixtmp<double>(xyz, 3, 1);
    gains.normalize(1.0);
    double g[3] = {0, 0, 0};
    gains.copyToArray(g, 3);
    // A target white outside the native gamut gives a negative share for some channel, and a gain
    // must stay between 0 and 1.
    for (double& v : g)
        v = RoundToRange(v, 1.0, 0.0);
    // Gains on the diagonal scale each channel without mixing it into the others.
    setDirectMatrix(diagonal3(g[0], g[1], g[2]));
    checkCancel();
}

void MonitorCalibrator::set6ColorSetting()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    typedef int32_t (*Setter)(const char*, const char*, int32_t);
    // The setters in all three tables must keep the order of the target's arrays: red, green,
    // blue, cyan, magenta, yellow. A swapped entry would write one colour's value to another.
    static const Setter hue[6] = {DxCtrlSetRedHue2,  DxCtrlSetGreenHue2,   DxCtrlSetBlueHue2,
                                  DxCtrlSetCyanHue2, DxCtrlSetMagentaHue2, DxCtrlSetYellowHue2};
    static const Setter saturation[6] = {DxCtrlSetRedSaturation2,     DxCtrlSetGreenSaturation2,
                                         DxCtrlSetBlueSaturation2,    DxCtrlSetCyanSaturation2,
                                         DxCtrlSetMagentaSaturation2, DxCtrlSetYellowSaturation2};
    static const Setter lightness[6] = {DxCtrlSetRedLightness,  DxCtrlSetGreenLightness,   DxCtrlSetBlueLightness,
                                        DxCtrlSetCyanLightness, DxCtrlSetMagentaLightness, DxCtrlSetYellowLightness};
    for (int i = 0; i < 6; ++i) {
        monitorCall(hue[i](s, p, target.sixColorHueSaturation[i].hue));
        monitorCall(saturation[i](s, p, target.sixColorHueSaturation[i].saturation));
    }
    if (supported(DxCtrlSupported6ColorsLightness(s, p)))
        for (int i = 0; i < 6; ++i)
            monitorCall(lightness[i](s, p, target.sixColorLightness[i]));
}

void MonitorCalibrator::setCalibrationExecutionTime()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    DxCtrlUsageTime usage{0, 0};
    // The usage time is required, so a failed read ends the run, unlike the index updates below.
    monitorRead(DxCtrlGetUsageTime(s, p, &usage));
    if (TWProcsConfig::Inst()->getIsQZ() && DxCtrlSupportedMode(s, p) == 1) {
        int32_t mode = 0;
        // The result is ignored: a monitor that refuses the index still has a valid calibration.
        if (!dxReadFailed(DxCtrlGetMode(s, p, &mode)))
            DxCtrlSetSelfTargetIndex(s, p, mode);
    } else {
        DxCtrlPresetMode preset{0};
        if (DxCtrlGetPresetMode(s, p, &preset) == 0)
            DxCtrlSetSelfIndex(s, p, preset, 0);
    }
    // A monitor that keeps no execution time (the read fails) has nothing to update; writing
    // would only fail and throw away the finished calibration.
    unsigned executionTime = 0;
    if (!dxReadFailed(DxCtrlGetCalibrationExecutionTime(s, p, &executionTime)) && executionTime != usage.hours)
        monitorCall(DxCtrlSetCalibrationExecutionTime(s, p, usage.hours));
    // Packs both numbers into one value, with hours in the low 32 bits. Other 1 and hours 500 give
    // 4294967796. The casts to unsigned keep a negative number from spreading its sign and make
    // the shift well defined.
    result.usageTime =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(usage.other)) << 32) | usage.hours);
}

void MonitorCalibrator::setBackLightLightingTime()
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // Without support the result keeps its 0.
    if (DxCtrlSupportedBackLightLightingTime(s, p) != 1)
        return;
    int32_t time = 0;
    monitorRead(DxCtrlGetBackLightLightingTime(s, p, &time));
    result.backLightLightingTime = time;
}

void MonitorCalibrator::measureSelfCorrectionTarget()
{
    if (!target.measureSelfCorrectionTarget)
        return;
    colour white{};
    // An error here still fails the whole run, although every adjustment is already done.
    delegateCall(delegate->measureWhiteWithIFS(&white));
    result.selfCorrectionTarget = white;
}

// ---- Measurement primitives ----

void MonitorCalibrator::showColorPatch(colour patch)
{
    // measure() looks at this member to tell a white reading from others, so it must always match
    // the screen. The delegate gets the address of the local copy and cannot change the member.
    currentPatch = patch;
    delegateCall(delegate->showColorPatch(&patch));
}

// Reads the patch already on screen, so a patch must have been shown first.
colour MonitorCalibrator::measure()
{
    // The delegate may adapt the measuring time to the patch and to earlier white readings, so
    // this has to come before the reading.
    delegate->SetMeasurementTime(currentPatch, &measurementTime, luminanceHistory, lastWhiteLuminance);
    colour c{};
    delegateCall(delegate->measureXYZ(&c));
    // Only white readings update the luminance and the history that later measuring times are
    // based on.
    if (isWhitePatch(currentPatch)) {
        lastWhiteLuminance = c.Y;
        delegateCall(delegate->SaveMeasurementResult(lastWhiteLuminance, luminanceHistory));
    }
    checkCancel();
    return c;
}

// The reader ignores its argument and measures what is on screen. It holds a pointer to this
// object and must not outlive it.
MonitorCalibrator::PatchReader MonitorCalibrator::plainReader()
{
    return [this](const colour&) { return measure(); };
}

colour MonitorCalibrator::measureColorPatch(colour patch)
{
    currentPatch = patch;
    delegateCall(delegate->showColorPatch(&patch));
    if (delegate->isJETISensor() && isWhitePatch(patch) && syncPending) {
        // Cleared before the attempt, so a failed synchronisation is not tried again on the next
        // white.
        syncPending = false;
        const char* s = serial.c_str();
        const char* p = product.c_str();
        double percentage = 0;
        // When the brightness cannot be read, the synchronisation is skipped, since the old value
        // could not be put back.
        if (!dxReadFailed(DxCtrlGetBrightnessForPercentage(s, p, &percentage))) {
            // Synchronisation is not done at full brightness: 1.0 is lowered to 0.9 and given half
            // a second to take effect. Other levels are kept.
            if (percentage == 1.0) {
                dxCheck(DxCtrlSetBrightnessForPercentage(s, p, 0.9));
                twqz::clock::wait(500);
            }
            // The answer is held back so that the brightness is restored before a failure ends the
            // run.
            const int32_t synced = delegate->SetSync();
            dxCheck(DxCtrlSetBrightnessForPercentage(s, p, percentage));
            delegateCall(synced);
        }
    }
    const colour measured = measure();
    reportProgress(CalibrationPhaseNone, patch, measured);
    return measured;
}

void MonitorCalibrator::measurePrimaryColors(colour* red, colour* green, colour* blue, colour* white, colour* black)
{
    measurePrimaryColorsWith(red, green, blue, white, black, plainReader(), false);
}

// A null pointer skips that colour. The given reader serves only the second and third readings of
// white and black; the first reading, and all those of the primaries, go through
// measureColorPatch().
void MonitorCalibrator::measurePrimaryColorsWith(colour* red, colour* green, colour* blue, colour* white, colour* black,
                                                 const PatchReader& read, bool keepOtherFields)
{
    if (red) {
        *red = measureColorPatch(patchOf(1, 0, 0));
        checkCancel();
    }
    if (green) {
        *green = measureColorPatch(patchOf(0, 1, 0));
        checkCancel();
    }
    if (blue) {
        *blue = measureColorPatch(patchOf(0, 0, 1));
        checkCancel();
    }
    // The patch is shown once and read three times to even out sensor noise: 99.7, 100.0 and 100.3
    // give 100.0. With keepOtherFields the fields that are not averaged stay as the caller had
    // them; otherwise they come from the first reading.
    auto threeTimes = [this, &read, keepOtherFields](const colour& patch, colour* out) {
        const colour a = measureColorPatch(patch);
        const colour b = read(patch);
        reportProgress(CalibrationPhaseNone, patch, b);
        const colour c = read(patch);
        reportProgress(CalibrationPhaseNone, patch, c);
        *out = meanOf(keepOtherFields ? *out : a, a, b, c);
    };
    if (white) {
        threeTimes(patchOf(1, 1, 1), white);
        checkCancel();
    }
    if (black) {
        threeTimes(patchOf(0, 0, 0), black);
        checkCancel();
    }
}

// Returns the target chromaticity at the luminance the white should have.
colour MonitorCalibrator::getTargetWhiteXYZ(double Y)
{
    double luminance = Y;
    if (target.brightnessType == 2) {
        const double ratio = getBrightnessRatio();
        // At either end of its range the monitor may be unable to reach the requested value, so
        // the caller's Y is kept. With a target of 120 and Y of 95, a ratio of 0.4 gives 120 and a
        // ratio of 1.0 gives 95.
        if (ratio != 0.0 && ratio != 1.0)
            luminance = target.brightness;
    }
    colour c{};
    c.Y = luminance;
    c.x = target.white.x;
    c.y = target.white.y;
    Colour_Yxy2XZ(&c);
    return c;
}

void MonitorCalibrator::reportProgress(CalibrationProgressPhase phase, const colour& patch, const colour& measured)
{
    delegate->progress(phase, 0, 0, patch, measured);
}

// A phase change has no reading to report, so both colours are zero.
void MonitorCalibrator::reportPhase(CalibrationProgressPhase phase)
{
    const colour none{};
    delegate->progress(phase, 0, 0, none, none);
}

void MonitorCalibrator::LogMatrix(const matrixtmp<double>& m, short rows, short cols)
{
    std::vector<double> v(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    // A matrix that cannot be copied into the expected size is not logged.
    if (!m.copyToArray(v.data(), static_cast<unsigned long>(v.size())))
        return;
    std::string text = "{\n";
    char buf[64];
    for (short i = 0; i < rows; ++i) {
        for (short j = 0; j < cols; ++j) {
            // Elements are taken row by row. The buffer size limits the output, so a huge value is
            // cut short and cannot overrun it.
            std::snprintf(buf, sizeof buf, "%.5f",
                          v[static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j)]);
            if (j > 0)
                text += ", ";
            text += buf;
        }
        text += "\n";
    }
    text += "}\n";
    // The text goes in as an argument, so nothing in it can be taken for a format.
    cffootmark("%s", text.c_str());
}

} // namespace vora
