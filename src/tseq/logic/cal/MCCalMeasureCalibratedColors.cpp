/*
 * Records the calibrated state of the monitor, hands that record to the calibrator and then
 * applies the target's remaining settings. The order matters: the primaries, gains and LUTs are
 * taken before the advanced and HDR settings are written, so the record does not include their
 * effect. The save on the monitor follows those writes, so that it covers them. A failed monitor
 * call throws, and the steps after it do not run.
 */
#include "logic/cal/MCCalMeasureCalibratedColors.h"

#include <vector>

#include "MCCalibrationModeCalibrator.h"
#include "MCLUTRefManager.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

MCMonitorControl& dx() { return MCMonitorControl::current(); }

void checkMonitor(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

// The six-colour calls take a bare array, so this order of the colours is the only thing that ties
// a value to its colour.
void widen(const MC6ColorValue& v, long out[6])
{
    out[0] = v.red;
    out[1] = v.green;
    out[2] = v.blue;
    out[3] = v.cyan;
    out[4] = v.magenta;
    out[5] = v.yellow;
}

} // namespace

void MCCalMeasureCalibratedColors::doExec(MCCalibrator* c)
{
    auto* cal = dynamic_cast<MCCalibrationModeCalibrator*>(c);
    // The result is stored through this type, so any other calibrator is refused before time goes
    // into measuring.
    if (!cal)
        MCThrow(MCCode::Missing);
    const char* s = c->serial();
    const char* p = c->product();

    MCCalibrationResult result{};
    result.brightnessStep = static_cast<long>(MCGetBrightnessRaw(s, p));
    result.contrastStep = MCGetContrastRaw(s, p);
    result.usageTime = MCGetUsageTime(s, p);

    MCSensorMeasurePrimaryColors(c, &result.primaries, true);
    c->checkCancel();

    double m[9] = {};
    MCGetColorMatrix(s, p).copyToArray(m, 9);
    // A row sum is what the channel puts out for full white: a row of 0.90, 0.05 and 0.00 gives
    // 0.95. With a purely diagonal matrix it equals the gain itself.
    result.gainR = m[0] + m[1] + m[2];
    result.gainG = m[3] + m[4] + m[5];
    result.gainB = m[6] + m[7] + m[8];
    c->emulationMatrix().copyToArray(result.emulationMatrix, 9);

    const unsigned n = c->lutSize();
    std::vector<double> red(n), green(n), blue(n);
    MCGetLUT(s, p, red, green, blue, false);
    c->checkCancel();

    MCLUTRefManager& luts = MCLUTRefManager::Inst();
    result.lutR = luts.create(red.data(), static_cast<unsigned>(red.size()));
    result.lutG = luts.create(green.data(), static_cast<unsigned>(green.size()));
    result.lutB = luts.create(blue.data(), static_cast<unsigned>(blue.size()));
    // From here on the result stays with the calibrator, whatever fails later.
    cal->setResult(new MCCalibrationResult(result));

    applyAdvancedSettings(c);
    applyHDRSettings(c);
    checkMonitor(dx().save(s, p, 0));

    // The sensor's white is measured last, with the advanced and HDR settings already in force,
    // and only if the flag asks for it and the monitor supports self-correction.
    if ((c->flags() & MCCalibrator::kFlagSensorWhite) && MCSupportsSelfCorrection(s, p)) {
        MCBuiltInSensor::MeasureIFSWhite(c, &c->pqr());
        c->checkCancel();
    }
}

void MCCalMeasureCalibratedColors::applyAdvancedSettings(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    const MCTarget::AdvancedSettings& a = c->target().advancedSettings;

    // A setting missing from the target leaves the monitor's value alone, and hue or saturation
    // that the monitor does not support is skipped without an error.
    if (a.hue && MCSupportsHue(s, p))
        checkMonitor(dx().set6ColorsHue(s, p, *a.hue, 6));
    if (a.saturation && MCSupportsSaturation(s, p))
        checkMonitor(dx().set6ColorsSaturation(s, p, *a.saturation, 6));
    if (a.blackLevel) {
        // Separate channel levels take precedence. With neither kind supported, the target's black
        // level is ignored.
        if (dx().supportedBlackLevel(s, p, 0)) {
            checkMonitor(dx().setBlackLevel(s, p, a.blackLevel->red, 0));
            checkMonitor(dx().setBlackLevel(s, p, a.blackLevel->green, 1));
            checkMonitor(dx().setBlackLevel(s, p, a.blackLevel->blue, 2));
        } else if (dx().supportedBlackLevel(s, p, 3)) {
            // The common black level follows the green value.
            checkMonitor(dx().setBlackLevel(s, p, a.blackLevel->green, 3));
        }
    }
    // One buffer serves all three settings, because widen overwrites all six entries each time.
    long six[6];
    if (a.sixColorHue) {
        widen(*a.sixColorHue, six);
        checkMonitor(dx().set6ColorsAllHue2(s, p, six));
    }
    if (a.sixColorSaturation) {
        widen(*a.sixColorSaturation, six);
        checkMonitor(dx().set6ColorsAllSaturation2(s, p, six));
    }
    if (a.sixColorLightness && dx().supported(s, p, MCMonitorControl::Feature::SixColorsLightness)) {
        widen(*a.sixColorLightness, six);
        checkMonitor(dx().set6ColorsAllLightness(s, p, six));
    }
}

void MCCalMeasureCalibratedColors::applyHDRSettings(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    MCTarget::HLGSystemGamma& hlg = c->target().hlgSystemGamma;

    // A value of -1 counts like an absent one here: neither the gamma nor its enable switch is
    // written.
    if (dx().supported(s, p, MCMonitorControl::Feature::HLGSystemGamma) && hlg.value && *hlg.value != -1) {
        checkMonitor(dx().setHLGSystemGamma(s, p, *hlg.value));
        checkMonitor(dx().setHLGSystemGammaEnable(s, p, true));
    }
    // Clipping is independent of the gamma value, and any number other than 0 turns it on.
    if (dx().supported(s, p, MCMonitorControl::Feature::HLGSystemGammaClipping) && hlg.clipping)
        checkMonitor(dx().setHLGSystemGammaClipping(s, p, *hlg.clipping != 0));
    // This is set even if nothing was written, so the finishing step also looks at the value
    // before it keeps the monitor's setting. A failed call above throws first and leaves the flag
    // as it was, which lets the saved state be restored.
    hlg.applied = true;
    MCWait(200);
}

} // namespace Logic
