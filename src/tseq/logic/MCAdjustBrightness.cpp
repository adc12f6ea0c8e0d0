/*
 * Chooses the brightness step by the target's type and gives the kinds a common frame: doExec runs
 * the kind's own adjustment, then refreshes the panel compensation where the product needs it. The
 * kinds reach the monitor through the helpers here, which all follow raw_, so a kind must settle
 * raw_ before using them.
 */
#include "logic/MCAdjustBrightness.h"

#include "MCCalibrator.h"
#include "logic/MCAdjustBrightnessMax.h"
#include "logic/MCAdjustBrightnessMin.h"
#include "logic/MCAdjustBrightnessValue.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"

namespace Logic {

std::unique_ptr<MCAdjustBrightness> MCAdjustBrightness::New(const MCTarget::Brightness& brightness)
{
    // Only the type is used here. The value kind reads the luminance from the calibrator's target
    // when it runs, so the type must be final at this point.
    if (brightness.is(1))
        return std::make_unique<MCAdjustBrightnessMin>();
    if (brightness.is(2))
        return std::make_unique<MCAdjustBrightnessValue>();
    return std::make_unique<MCAdjustBrightnessMax>();
}

void MCAdjustBrightness::doExec(MCCalibrator* c)
{
    // The result is not looked at: an unreachable luminance lets the sequence go on, so a real
    // failure has to be thrown.
    doAdjustBrightness(c);
    if (MCNeedsFlatfieldTCUpdate(c->serial(), c->product())) {
        MCEnableFlatfieldAndGammaTemperatureCompensation(c->serial(), c->product(), 0);
        MCWaitSeconds(c, 6);
    }
}

void MCAdjustBrightness::setBrightness(MCCalibrator* c, long value) const
{
    if (raw_)
        MCSetBrightnessRaw(c->serial(), c->product(), value);
    else
        MCSetBrightness(c->serial(), c->product(), value);
}

void MCAdjustBrightness::setBrightnessRatio(MCCalibrator* c, double ratio) const
{
    if (raw_)
        MCSetBrightnessRatioRaw(c->serial(), c->product(), ratio);
    else
        MCSetBrightnessRatio(c->serial(), c->product(), ratio);
}

long MCAdjustBrightness::getBrightness(MCCalibrator* c) const
{
    return raw_ ? static_cast<long>(MCGetBrightnessRaw(c->serial(), c->product()))
                : MCGetBrightness(c->serial(), c->product());
}

long MCAdjustBrightness::getMinBrightness(MCCalibrator* c) const
{
    return raw_ ? MCGetMinBrightnessRaw(c->serial(), c->product()) : MCGetMinBrightness(c->serial(), c->product());
}

long MCAdjustBrightness::getMaxBrightness(MCCalibrator* c) const
{
    return raw_ ? MCGetMaxBrightnessRaw(c->serial(), c->product()) : MCGetMaxBrightness(c->serial(), c->product());
}

} // namespace Logic
