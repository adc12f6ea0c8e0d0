/*
 * Brings the white to the target in a loop of at most 100 rounds: measure, derive the target,
 * compute new gains, write them as a diagonal matrix and, when all three channels ask for the same
 * direction, step the brightness. The loop ends early once the white is within precision;
 * otherwise the last settings stay. Each round also stores its measured white on the calibrator.
 * The history of matrices seen belongs to one run and is cleared at its start.
 */
#include "logic/cal/MCAdjustWhite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCBuiltInSensor.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCStepUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

namespace {

matrixtmp<double> diagonal(const MCRGBGain& g)
{
    const double v[9] = {g.red, 0, 0, 0, g.green, 0, 0, 0, g.blue};
    return matrixtmp<double>(v, 3, 3);
}

} // namespace

void MCAdjustWhite::doExec(MCCalibrator* c)
{
    const char* s = c->serial();
    const char* p = c->product();
    double start[9] = {};
    MCGetColorMatrix(s, p).copyToArray(start, 9);
    // Only the diagonal is taken over, so the first write of the gains sets the off-diagonal terms
    // to zero.
    MCRGBGain gains{start[0], start[4], start[8]};
    history_.clear();

    const MCTarget::Brightness& brightness = c->target().brightness;
    const bool bright = (brightness.is(2) && brightness.value > 300.0) || brightness.is(0);
    // The step is 4 only when the monitor has at least 12 brightness bits and the target is either
    // of kind 0 or of kind 2 above 300; otherwise it is 1.
    const long increment = MCIsBrightnessBitsEqualOrLarger(s, p, 12) && bright ? 4 : 1;

    for (int round = 0; round < 100; ++round) {
        if (round % 10 == 0)
            MCShowPatch(c, 1.0, 1.0, 1.0);
        c->checkCancel();
        colour measured{};
        c->measureOrThrow(&measured, 1);
        c->calibratedXYZ().white = measured;
        c->setJustCalibratedWhite(measured);
        const colour target = targetWhiteXYZ(c, measured.Y);

        int16_t matrix[9] = {};
        MCGetColorMatrix(s, p, matrix);
        if (checkGainOscillation(target, measured, &matrix))
            MCSetColorMatrix(s, p, matrix);

        int direction = 0;
        if (adjustWhite(c, target, measured, &gains, &direction))
            break;
        MCSetColorMatrix(s, p, diagonal(gains));
        MCWait(500);

        // A target of kind 1 does not raise the brightness and one of kind 0 does not lower it,
        // while kind 2 may go both ways.
        if (direction > 0 && !brightness.is(1)) {
            const long current = MCGetBrightness(s, p);
            if (current != MCGetMaxBrightness(s, p)) {
                MCSetBrightness(s, p, current + increment);
                MCWait(500);
            }
        } else if (direction < 0 && !brightness.is(0)) {
            const long current = MCGetBrightness(s, p);
            if (current != MCGetMinBrightness(s, p)) {
                MCSetBrightness(s, p, current - increment);
                MCWait(500);
            }
        }
    }
    // This also runs when the rounds are used up without reaching precision. The black patch has
    // to be up before the sensor's black cancel is updated.
    if (MCBuiltInSensor::NeedsBlackCancel(c->sensor())) {
        MCShowPatch(c, 0.0, 0.0, 0.0);
        MCBuiltInSensor::UpdateBlackCancel(c->sensor());
    }
}

colour MCAdjustWhite::targetWhiteXYZ(MCCalibrator* c, double measuredY) const
{
    colour white = c->target().whitePoint.white;
    const MCTarget::Brightness& b = c->target().brightness;
    // Aiming at the measured luminance makes the Y error zero, so only X and Z drive the gains.
    // With a target of 120, a ratio of 1.0 and a measured 95, the aim is 95.
    const double ratio = b.is(2) ? MCGetBrightnessRatio(c->serial(), c->product()) : 0.0;
    // At either end of the brightness range only the chromaticity can be aimed at.
    white.Y = b.is(2) && ratio > 0.0 && ratio < 1.0 ? b.value : measuredY;
    // X and Z are derived from Y and the chromaticity, so Y must be final before this call.
    Colour_Yxy2XZ(&white);
    return white;
}

bool MCAdjustWhite::checkGainOscillation(const colour& target, const colour& measured, int16_t (*matrix)[9])
{
    const double dE = CIEDeltaE(target, measured);
    bool matched = false;
    for (HistoryData& h : history_) {
        // Matrices are compared as exact 16-bit values, so gains that differ by less than one step
        // count as the same matrix.
        if (std::memcmp(h.matrix, *matrix, sizeof h.matrix) != 0)
            continue;
        matched = true;
        ++h.count;
        if (h.dE > dE)
            h.dE = dE;
        if (h.count > 19) {
            // Sorting moves the entries that h and the loop refer to, so the method has to return
            // without touching either again. Counts are not reset, and a further sighting of the
            // same matrix answers true at once.
            std::sort(history_.begin(), history_.end(), DeltaEAscend);
            std::memcpy(*matrix, history_.front().matrix, sizeof history_.front().matrix);
            return true;
        }
    }
    if (!matched) {
        HistoryData h;
        h.count = 1;
        h.dE = dE;
        std::memcpy(h.matrix, *matrix, sizeof h.matrix);
        history_.push_back(h);
    }
    return false;
}

bool MCAdjustWhite::adjustWhite(MCCalibrator* c, const colour& target, const colour& measured, MCRGBGain* gain,
                                int* brightnessDirection) const
{
    if (c->checkWhitePrecision(target, measured)) {
        *brightnessDirection = 0;
        return true;
    }
    const matrixtmp<double> toRGB = MCXYZtoRGBMatrix(c->nativeXYZ());
    // The step grows with the mean gain and with how far the white lies below the native one: a
    // mean of 0.9, native 200 and measured 150 give 0.7 * 0.9 * 1.333 = 0.84.
    const double k = 0.7 * (gain->red + gain->green + gain->blue) / 3.0 * (c->nativeXYZ().white.Y / measured.Y);
    const double d[3] = {target.X - measured.X, target.Y - measured.Y, target.Z - measured.Z};
    double delta[3] = {};
    (toRGB * matrixtmp<double>(d, 3, 1) * k).copyToArray(delta, 3);

    // The 0.0 must stay the first argument: std::max then answers 0.0 for a NaN delta, because the
    // comparison is false, and the check below can catch it.
    double next[3] = {std::max(0.0, gain->red + delta[0]), std::max(0.0, gain->green + delta[1]),
                      std::max(0.0, gain->blue + delta[2])};
    const double largest = std::max({next[0], next[1], next[2]});
    // No positive, finite gain left (or a white of no luminance): there is nothing sound to write.
    if (!(largest > 0.0) || !std::isfinite(largest))
        MCThrow(MCCode::NoColourMatrix);
    // Dividing by the largest gain keeps the ratios and holds the top channel at 1.0: 1.05, 0.84
    // and 0.42 become 1.0, 0.8 and 0.4. The common rise or fall lost here is passed on as the
    // brightness direction.
    gain->red = next[0] / largest;
    gain->green = next[1] / largest;
    gain->blue = next[2] / largest;

    // The signs come from the deltas before scaling. Mixed signs mean a colour shift, which the
    // gains handle alone.
    if (delta[0] > 0 && delta[1] > 0 && delta[2] > 0)
        *brightnessDirection = 1;
    else if (delta[0] < 0 && delta[1] < 0 && delta[2] < 0)
        *brightnessDirection = -1;
    else
        *brightnessDirection = 0;
    return false;
}

} // namespace Logic
