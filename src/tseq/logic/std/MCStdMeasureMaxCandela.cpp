/*
 * Finds the white the monitor would show at its maximum luminance. One model is first searched for
 * a candela setting that measures close to a fixed target, while the others are measured at full
 * brightness. Either way the measured luminance is scaled by the ratio of the monitor's maximum to
 * its current candela. The search first brackets the target in steps of 10 and then halves the
 * bracket. The colour state changed here is left in the standard restorable for the finish step.
 */
#include "logic/std/MCStdMeasureMaxCandela.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/std/MCStdRestorable.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

MCMonitorControl& dx() { return MCMonitorControl::current(); }

void checkMonitor(int32_t result)
{
    if (dxIsFailure(result))
        MCThrow(MCCode::MonitorFailed);
}

// A failed read throws, so the preset 0 is not mistaken for a luminance.
double currentCandela(MCCalibrator* c)
{
    double candela = 0.0;
    checkMonitor(dx().getCandela(c->serial(), c->product(), &candela, nullptr));
    return candela;
}

} // namespace

double MCStdMeasureMaxCandela::candelaAdjustmentValue(MCCalibrator* c) const
{
    // One exact product name gets the target 900; the negative value sends doExec down the
    // full-brightness path.
    return std::string(c->product()) == "RK119" ? 900.0 : -1.0;
}

void MCStdMeasureMaxCandela::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    const double adjustment = candelaAdjustmentValue(c);

    MCShowPatch(c, 1.0, 1.0, 1.0);
    disableColorForCandelaUpdate(c);
    if (adjustment > 0.0) {
        // On this path colour disable is lifted before the search, and brightness is left to the
        // candela settings.
        if (dx().supported(s, p, MCMonitorControl::Feature::ColorDisable))
            checkMonitor(dx().setColorDisable(s, p, 0));
    } else {
        checkMonitor(dx().setBrightnessForPercentage(s, p, 1.0));
    }
    MCWait(500);
    // Compensation and settling come before the sensor preparation, which measures the panel
    // itself.
    updateFlatfieldTC(c);
    prepareBuiltInSensor(c);

    colour white{};
    bool adjusted = false;
    if (adjustment > 0.0) {
        // With a tolerance of 7, a luminance strictly between 893 and 907 counts as reached.
        adjusted = adjustCandela(c, &white, adjustment, 7.0);
        // The exact target replaces the measured value, so the leftover within the tolerance is
        // not scaled up below; after a failed search the last measurement stays.
        if (adjusted)
            white.Y = adjustment;
    } else {
        MCShowPatch(c, 1.0, 1.0, 1.0);
        c->measureOrThrow(&white, 3);
        adjusted = true;
    }

    double max = 0.0;
    checkMonitor(dx().getMaxCandela(s, p, &max));
    const double current = currentCandela(c);
    // Keeps a zero reading out of the division below.
    if (current < kEpsilon)
        MCThrow(MCCode::OutOfRange);
    // The white as it would measure at the monitor's maximum luminance.
    white.Y = white.Y * max / current;
    // Converted after the scaling, so that X and Z belong to the new Y: 450 measured at 500
    // candela with a maximum of 1000 gives Y = 900.
    Colour_Yxy2XYZ_UsingOneStruct(&white);

    // Set only at the end, so an exception leaves the earlier values in place.
    maxCandela_ = white;
    maxCandelaAdjusted_ = adjusted;
}

void MCStdMeasureMaxCandela::disableColorForCandelaUpdate(MCCalibrator* c)
{
    // Without a standard restorable there is nowhere to keep the state for restoring, so colour is
    // left as it is.
    auto* saved = dynamic_cast<MCStdRestorable*>(c->restorable());
    if (!saved)
        return;
    checkMonitor(dx().disableColorForCandelaUpdate(c->serial(), c->product(), &saved->candelaUpdateColorState));
    MCWait(500);
}

void MCStdMeasureMaxCandela::updateFlatfieldTC(MCCalibrator* c)
{
    if (MCNeedsFlatfieldTCUpdate(c->serial(), c->product()))
        MCEnableFlatfieldAndGammaTemperatureCompensation(c->serial(), c->product(), 0);
    // The ten seconds apply even when the compensation needs no update.
    MCWaitSeconds(c, 10);
}

// Brings the built-in sensor in line with the panel's present state; other sensors are left alone.
// It may leave a black patch on screen, so callers show white again before measuring.
void MCStdMeasureMaxCandela::prepareBuiltInSensor(MCCalibrator* c)
{
    void* sensor = c->sensor();
    if (MCBuiltInSensor::IsSwingSensor(sensor)) {
        MCShowPatch(c, 1.0, 1.0, 1.0);
        // The call without a colour must come before the measurement, and the one with the fresh
        // white after it.
        MCCheckResult(c->setCorrelationData(0, nullptr));
        colour white{};
        c->measureOrThrow(&white, 1);
        MCCheckResult(c->setCorrelationData(1, &white));
    } else if (MCBuiltInSensor::NeedsBlackCancel(sensor)) {
        MCShowPatch(c, 0.0, 0.0, 0.0);
        MCBuiltInSensor::UpdateBlackCancel(sensor);
    }
}

// Brackets the target from both sides, then refines. If luminance equalled the setting, a start at
// 875 with target 900 would climb to high = 905, step back to low = 895 and then try 900.
bool MCStdMeasureMaxCandela::adjustCandela(MCCalibrator* c, colour* white, double target, double tolerance)
{
    double max = 0.0, min = 0.0, unused = 0.0;
    checkMonitor(dx().getRangeCandela(c->serial(), c->product(), &max, &min, &unused));
    MCShowPatch(c, 1.0, 1.0, 1.0);
    c->measureOrThrow(white, 1);

    const double high = searchOverCandela(c, white, max, 10.0, target);
    // Kept aside because the downward search overwrites white.
    const double yOver = white->Y;
    const double low = searchUnderCandela(c, white, min, 10.0, target);
    if (target > yOver && high >= max)
        return false; // above what the monitor reaches
    if (white->Y > target && min >= low)
        return false; // below what it reaches
    return adjustCandelaInRange(c, white, min, max, high, low, target, tolerance);
}

// Raises the setting until white reaches the target or the limit has been tried. White must
// already hold a measurement at the current setting; if it is bright enough, nothing is changed
// and the current candela is returned.
double MCStdMeasureMaxCandela::searchOverCandela(MCCalibrator* c, colour* white, double limit, double step,
                                                 double target)
{
    double candela = currentCandela(c);
    while (target > white->Y) {
        // The last step is shortened to end on the limit: from 995 with limit 1000, the next
        // setting is 1000.
        candela = std::min(candela + step, limit);
        checkMonitor(dx().setCandela(c->serial(), c->product(), candela));
        MCWaitSeconds(c, 1);
        c->measureOrThrow(white, 1);
        if (!(std::fabs(candela - limit) > kEpsilon))
            break;
    }
    return candela;
}

// Mirror of searchOverCandela: lowers the setting until white is no brighter than the target or
// the limit has been tried, starting from the measurement left in white.
double MCStdMeasureMaxCandela::searchUnderCandela(MCCalibrator* c, colour* white, double limit, double step,
                                                  double target)
{
    double candela = currentCandela(c);
    while (white->Y > target) {
        candela = std::max(candela - step, limit);
        checkMonitor(dx().setCandela(c->serial(), c->product(), candela));
        MCWaitSeconds(c, 1);
        c->measureOrThrow(white, 1);
        if (!(std::fabs(candela - limit) > kEpsilon))
            break;
    }
    return candela;
}

// Halves the bracket at whole-candela settings, up to 20 times. On success white holds the
// matching measurement and the monitor stays at that setting.
bool MCStdMeasureMaxCandela::adjustCandelaInRange(MCCalibrator* c, colour* white, double min, double max, double high,
                                                  double low, double target, double tolerance)
{
    const char* s = c->serial();
    const char* p = c->product();
    // The downward search left the monitor at low, so the first jump is measured from there.
    double a = low, b = high, previous = low;
    for (int i = 0; i < 20; ++i) {
        const double candela = std::round((a + b) / 2.0);
        checkMonitor(dx().setCandela(s, p, candela));
        unsigned seconds = 1;
        // A large jump lets the temperature compensation settle again.
        if (std::fabs(candela - previous) >= 10.0 && MCNeedsFlatfieldTCUpdate(s, p)) {
            MCEnableFlatfieldAndGammaTemperatureCompensation(s, p, 0);
            seconds = 6;
        }
        MCWaitSeconds(c, seconds);
        c->measureOrThrow(white, 1);
        if (std::fabs(white->Y - target) < tolerance)
            return true;
        double na = a, nb = b;
        if (white->Y > target)
            nb = candela;
        else
            na = candela;
        // Rounding can close the bracket before a match. From 900 and 901 the try is 901; if that
        // is too dim, both ends become 901 and are widened to 899 and 904, so the next try is 902.
        if (!(nb - na > kEpsilon)) {
            nb = std::min(nb + 3.0, max);
            na = std::max(na - 2.0, min);
        }
        a = na;
        b = nb;
        c->checkCancel();
        previous = candela;
    }
    return false;
}

} // namespace Logic
