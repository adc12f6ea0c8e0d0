/*
 * Brings the black to a target luminance with one offset common to the three channels. Each round
 * measures the black patch, lets adjustBlackLevel move the offset by whole levels and writes the
 * lifted curve, until the level fits, no room is left or fifty rounds are over. The final LUT is
 * then written with the offset reached.
 */
#include "logic/cal/MCAdjustBlackLevel.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "MCCalibrator.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/MCToneCurve.h"

namespace Logic {

void MCAdjustBlackLevel::doExec(MCCalibrator* c)
{
    if (!MCSensorCanMeasureBlack(c, true)) {
        setTargetLUTWithOffset(c, 0.0, 0.0, 0.0);
        return;
    }
    MCShowPatch(c, 0.0, 0.0, 0.0);
    const MCTarget::BlackLevel& target = c->target().blackLevel;
    // Type 0 asks for no lift: the black is measured once for the record and the target curves are
    // written without offset.
    if (target.is(0)) {
        c->measureOrThrow(&c->calibratedXYZ().black, 1);
        setTargetLUTWithOffset(c, 0.0, 0.0, 0.0);
        return;
    }
    const std::vector<double> curve = ramp(c->lutSize());
    // The one model's sensor cannot read black: its first round works blind from a black of 0.
    const bool measuresFirst = MCSensorCanMeasureBlack(c, false);
    double offset = 0.0;
    std::vector<double> lut;
    for (int round = 0; round < 50; ++round) {
        // The black patch is shown again every ten rounds of a long loop.
        if (round % 10 == 0)
            MCShowPatch(c, 0.0, 0.0, 0.0);
        colour measured{};
        const bool measures = round != 0 || measuresFirst;
        if (measures)
            c->measureOrThrow(&measured, 1);
        c->calibratedXYZ().black = measured;
        const bool done = adjustBlackLevel(c, target.level, measured.Y, c->calibratedXYZ().white.Y, &offset);
        if (done && measures)
            break;
        MCCalcLUTWithOffsetAndTRC(offset, curve, lut);
        MCSetLUT(c->serial(), c->product(), lut);
        c->checkCancel();
    }
    setTargetLUTWithOffset(c, offset, offset, offset);
}

bool MCAdjustBlackLevel::adjustBlackLevel(MCCalibrator* c, double targetY, double measuredY, double whiteY,
                                          double* offset) const
{
    if (c->checkBlackLevelPrecision(targetY, measuredY))
        return true;
    const unsigned n = c->lutSize();
    const double d = targetY - measuredY;
    const unsigned level = LUTValueToBlackLevel(*offset, n);
    // The offset already sits at the end it would have to move past, so further rounds could not
    // change it.
    if ((d > 0.0 && level >= n) || (d < 0.0 && level == 0))
        return true; // no room left
    // A white of no luminance would give an infinite step: kept within the 32-bit range it stands for.
    double raw = std::trunc(d / (BlackLevelMaxRatio() * whiteY / n));
    // No error against a white of 0 is 0 / 0. This must come before the limits, since fmin and
    // fmax drop a NaN and would turn it into the largest step.
    if (std::isnan(raw))
        raw = 0.0;
    raw = std::fmax(std::fmin(raw, static_cast<double>(std::numeric_limits<int32_t>::max())),
                    static_cast<double>(std::numeric_limits<int32_t>::min()));
    const int32_t step = static_cast<int32_t>(raw);
    const double next = std::trunc(static_cast<double>(level) + 0.7 * step);
    // Limited as a double first, because converting a negative or too large value to unsigned is
    // undefined.
    const unsigned newLevel = next <= 0.0 ? 0u : next >= n ? n : static_cast<unsigned>(next);
    *offset = BlackLevelToLUTValue(newLevel, n);
    return false;
}

} // namespace Logic
