/*
 * Brings the black to a target colour by giving red, green and blue an offset each. The primaries
 * are measured first because both the reachable target and the conversion from an XYZ error to
 * channel amounts depend on them. Then the loop measures black, corrects the offsets and writes a
 * lifted measuring curve, for at most ten rounds, before the final LUT is written.
 */
#include "logic/cal/MCAdjustBlackBalance.h"

#include <algorithm>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCSensorUtil.h"
#include "logic/MCStepUtil.h"
#include "logic/MCToneCurve.h"

namespace Logic {

void MCAdjustBlackBalance::doExec(MCCalibrator* c)
{
    // Leaves the LUT as it is.
    if (!MCSensorCanMeasureBlack(c, true))
        return;
    MCSensorMeasurePrimaryColors(c, &c->calibratedXYZ(), true);

    const MCTarget::BlackLevel& level = c->target().blackLevel;
    colour target{};
    if (level.is(2)) {
        target = level.black;
        target.Y = level.level;
    } else {
        // Without a black colour of its own the target takes the white point's chromaticity. A
        // luminance of 0 is then raised by recalcTargetBlack to the lowest reachable black.
        target = c->target().whitePoint.white;
        target.Y = level.is(0) ? 0.0 : level.level;
    }
    Colour_Yxy2XZ(&target);
    target = recalcTargetBlack(target, c->calibratedXYZ());

    const unsigned n = c->lutSize();
    const std::vector<double> curve = ramp(n);
    const bool measuresFirst = MCSensorCanMeasureBlack(c, false);
    const bool quantize = c->target().isPolicy(0);
    double r = 0.0, g = 0.0, b = 0.0;
    MCShowPatch(c, 0.0, 0.0, 0.0);
    colour measured{};
    std::vector<double> lr, lg, lb;
    for (int round = 0; round < 10; ++round) {
        // When black cannot be read unlifted, the first round works from a black of 0, and its
        // verdict does not end the loop because nothing was measured.
        const bool measures = round != 0 || measuresFirst;
        if (measures)
            c->measureOrThrow(&measured, 1);
        c->calibratedXYZ().black = measured;
        const bool done = adjustBlackBalance(c, target, c->calibratedXYZ(), quantize, &r, &g, &b);
        // Leaving before the write keeps the offsets that produced the reading just accepted.
        if (done && measures)
            break;
        MCCalcLUTWithOffsetAndTRC(r, curve, lr);
        MCCalcLUTWithOffsetAndTRC(g, curve, lg);
        MCCalcLUTWithOffsetAndTRC(b, curve, lb);
        MCSetLUT(c->serial(), c->product(), lr, lg, lb);
        c->checkCancel();
    }
    setTargetLUTWithOffset(c, r, g, b);
}

bool MCAdjustBlackBalance::adjustBlackBalance(MCCalibrator* c, const colour& target, const PrimaryColours& calibrated,
                                              bool quantize, double* offsetR, double* offsetG, double* offsetB) const
{
    if (c->checkBlackBalancePrecision(target, calibrated.black))
        return true;
    const double d[3] = {target.X - calibrated.black.X, target.Y - calibrated.black.Y, target.Z - calibrated.black.Z};
    double delta[3] = {};
    (MCXYZtoRGBMatrix(calibrated) * matrixtmp<double>(d, 3, 1)).copyToArray(delta, 3);
    double* offsets[3] = {offsetR, offsetG, offsetB};
    const unsigned n = c->lutSize();
    for (int i = 0; i < 3; ++i) {
        // Only 0.7 of the computed error is applied, to approach the target without overshooting.
        // An offset of 0.01 with an error of 0.004 becomes 0.0128; quantised with n = 1024 that is
        // level 291, or 0.01279. Quantising also caps the offset at 0.045, where otherwise the
        // limit is 1.
        double o = std::clamp(*offsets[i] + 0.7 * delta[i], 0.0, 1.0);
        if (quantize)
            o = BlackLevelToLUTValue(LUTValueToBlackLevel(o, n), n);
        *offsets[i] = o;
    }
    return false;
}

} // namespace Logic
