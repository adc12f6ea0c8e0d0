/*
 * Brings the measured white to the target luminance in a closed loop. Coarse steps up and down
 * first bracket the target, then the bracket is halved until the calibrator accepts the precision.
 * One product must also hold the luminance over time, and a swing sensor can go on below the
 * lowest brightness by contrast. The helpers share one reading, measured: each leaves its latest
 * measurement there and the next one starts from it, so their order matters.
 */
#include "logic/MCAdjustBrightnessValue.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCMonitorControl.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

bool twelveBits(MCCalibrator* c) { return MCIsBrightnessBitsEqualOrLarger(c->serial(), c->product(), 12); }

} // namespace

bool MCAdjustBrightnessValue::doAdjustBrightness(MCCalibrator* c)
{
    void* sensor = c->sensor();
    const bool swing = MCBuiltInSensor::IsSwingSensor(sensor);
    // Must come before any brightness helper is called, since they all choose their scale by raw_.
    // After forceBrightnessOnly it is true for every sensor.
    raw_ = brightnessOnly_ || swing || MCBuiltInSensor::IsIFSv3(sensor) || MCBuiltInSensor::IsSSv2(sensor);

    colour measured{};
    bool ok = false;
    if (isStabilityCheckRequired(c)) {
        // Each attempt searches anew, because a panel that drifted during the stability check
        // needs another brightness. After four misses ok stays false.
        for (int attempt = 0; attempt < 4; ++attempt) {
            ok = adjustBrightness(c, &measured) && checkBrightnessStability(c, &measured);
            if (ok)
                break;
        }
    } else {
        ok = adjustBrightness(c, &measured);
    }
    // At the lowest raw brightness only the contrast can darken the white further, and this path
    // is kept to swing sensors.
    if (swing && !ok && getBrightness(c) == getMinBrightness(c))
        ok = adjustContrastForSwingSensor(c);
    // Done even when the target was missed, since the steps that follow still measure with this
    // sensor.
    if (MCBuiltInSensor::NeedsBlackCancel(sensor)) {
        MCShowPatch(c, 0.0, 0.0, 0.0);
        MCBuiltInSensor::UpdateBlackCancel(sensor);
    }
    return ok;
}

bool MCAdjustBrightnessValue::isStabilityCheckRequired(MCCalibrator* c) const
{
    return std::string(c->product()) == "RK119";
}

bool MCAdjustBrightnessValue::adjustBrightness(MCCalibrator* c, colour* measured)
{
    const double target = c->target().brightness.value;
    const long min = getMinBrightness(c);
    const long max = getMaxBrightness(c);
    if (MCBuiltInSensor::IsSwingSensor(c->sensor())) {
        colour reference = c->targetWhiteEnabled() ? c->target().whitePoint.white : c->nativeXYZ().white;
        reference.Y = target;
        // Takes Y, x and y as input, so the target luminance has to be in place before the
        // conversion.
        Colour_Yxy2XZ(&reference);
        c->setCorrelationData(1, &reference); // the sensor copes without it here
    }
    MCShowPatch(c, 1.0, 1.0, 1.0);
    c->measureOrThrow(measured, 1);
    // Steps are four times as large on a 12-bit scale, which has finer levels.
    const long step = twelveBits(c) ? 40 : 10;
    // Starting at 100 with step 10 and a target lying between levels 120 and 130, the upward
    // search stops at 130 and the downward one at 120. If the white is already too bright, the
    // upward search returns the current level at once.
    const long high = searchOverBrightness(c, measured, max, step, target);
    // Saved now because the downward search overwrites measured.
    const double highY = measured->Y;
    const long low = searchUnderBrightness(c, measured, min, step, target);
    if (high == max && target > highY)
        return false; // too dark even at the highest brightness
    if (low == min && measured->Y > target)
        return false; // too bright even at the lowest
    return adjustBrightnessInRange(c, measured, min, max, high, low, target);
}

// Expects measured to hold the reading at the monitor's current level. Returns the first level
// tried that is not below the target, or max, which the caller must tell apart by the reading.
long MCAdjustBrightnessValue::searchOverBrightness(MCCalibrator* c, colour* measured, long max, long step,
                                                   double target)
{
    long b = getBrightness(c);
    while (target > measured->Y) {
        b = std::min(b + step, max);
        setBrightness(c, b);
        MCWaitSeconds(c, 1);
        c->measureOrThrow(measured, 1);
        if (b == max)
            return max;
        c->checkCancel();
    }
    return b;
}

// Starts from the level where the upward search left the monitor and returns the first one not
// above the target, or min.
long MCAdjustBrightnessValue::searchUnderBrightness(MCCalibrator* c, colour* measured, long min, long step,
                                                    double target)
{
    long b = getBrightness(c);
    while (measured->Y > target) {
        b = std::max(b - step, min);
        setBrightness(c, b);
        MCWaitSeconds(c, 1);
        c->measureOrThrow(measured, 1);
        if (b == min)
            return min;
        c->checkCancel();
    }
    return b;
}

void MCAdjustBrightnessValue::settle(MCCalibrator* c, bool largeJump)
{
    // A large jump upsets the panel compensation on some products, so it is refreshed and given 6
    // seconds; otherwise 1 second is enough before measuring.
    if (largeJump && MCNeedsFlatfieldTCUpdate(c->serial(), c->product())) {
        MCEnableFlatfieldAndGammaTemperatureCompensation(c->serial(), c->product(), 0);
        MCWaitSeconds(c, 6);
    } else {
        MCWaitSeconds(c, 1);
    }
}

bool MCAdjustBrightnessValue::adjustBrightnessInRange(MCCalibrator* c, colour* measured, long min, long max, long high,
                                                      long low, double target)
{
    const bool bits12 = twelveBits(c);
    const long jump = bits12 ? 80 : 20;
    // The downward search left the monitor at low, so the first jump is measured from there.
    long previous = low;
    for (int round = 0; round < 20; ++round) {
        const long b = (high + low) / 2;
        setBrightness(c, b);
        settle(c, std::labs(b - previous) >= jump);
        previous = b;
        c->measureOrThrow(measured, 1);
        if (c->checkBrightnessPrecision(target, measured->Y))
            return true;
        if (measured->Y > target)
            high = b;
        else
            low = b;
        // A closed bracket that missed the precision is opened again rather than tried once more.
        if (high == low + 1) {
            // Widening keeps the trial moving as the panel drifts: 124 and 125 become 122 and 128,
            // and the next trial is 125. The wider margins serve bright targets on 12-bit scales,
            // and the clamps keep both ends within min and max.
            if (bits12 && target > 300.0) {
                high = std::min(high + 12, max);
                low = std::max(low - 8, min);
            } else {
                high = std::min(high + 3, max);
                low = std::max(low - 2, min);
            }
        }
        c->checkCancel();
    }
    return false;
}

bool MCAdjustBrightnessValue::checkBrightnessStability(MCCalibrator* c, colour* measured)
{
    const double target = c->target().brightness.value;
    // A sliding window of four readings 5 seconds apart, oldest first; the first is the one the
    // adjustment ended with.
    double h[4] = {measured->Y, 0.0, 0.0, 0.0};
    for (int i = 1; i < 4; ++i) {
        MCWaitSeconds(c, 5);
        c->measureOrThrow(measured, 1);
        h[i] = measured->Y;
        c->checkCancel();
    }
    for (int evaluation = 0; evaluation < 10; ++evaluation) {
        // A luminance still falling by more than 0.2 % over the window is not settled.
        const double drift = (1.0 - h[0] / h[1]) + (1.0 - h[1] / h[2]) + (1.0 - h[2] / h[3]);
        if (drift >= -0.002 && c->checkBrightnessPrecision(target, h[3]))
            return true;
        MCWaitSeconds(c, 5);
        c->measureOrThrow(measured, 1);
        h[0] = h[1];
        h[1] = h[2];
        h[2] = h[3];
        h[3] = measured->Y;
        c->checkCancel();
    }
    return false;
}

bool MCAdjustBrightnessValue::adjustContrastForSwingSensor(MCCalibrator* c)
{
    const double target = c->target().brightness.value;
    colour first{};
    c->measureOrThrow(&first, 1);
    MCCheckResult(c->setCorrelationData(1, &first));
    colour atLowest{};
    // Measured again after the correlation data is handed over, so that it compares with the later
    // readings, which are taken under the same condition.
    c->measureOrThrow(&atLowest, 1);
    MCSetBrightnessRatio(c->serial(), c->product(), 0.0);
    MCWait(1000);
    colour current{};
    c->measureOrThrow(&current, 1);

    // The luminance span the contrast covers, from the lowest raw brightness down to the bottom of
    // the extended scale.
    const double range = atLowest.Y - current.Y;
    double x = 0.0;
    for (int round = 0; round < 20; ++round) {
        if (c->checkBrightnessPrecision(target, current.Y))
            return true;
        const double d = target - current.Y;
        // The contrast is already at the end it would have to pass, so more rounds cannot help.
        if ((x <= 0.0 && d < 0.0) || (x >= 1.0 && d > 0.0))
            return false;
        // Takes 70 % of the linear estimate to avoid overshooting. With a range of 40, a target of
        // 30 and a reading of 20, x grows by 0.175; from 0 that sets a contrast of 0.5875. The
        // full span of x maps to contrasts from 0.5 to 1.0.
        x = std::clamp(x + 0.7 * d / range, 0.0, 1.0);
        if (dxIsFailure(MCMonitorControl::current().setContrastForPercentage(c->serial(), c->product(), 0.5 + 0.5 * x)))
            MCThrow(MCCode::MonitorFailed);
        MCWait(1000);
        c->measureOrThrow(&current, 1);
        c->checkCancel();
    }
    return false;
}

} // namespace Logic
