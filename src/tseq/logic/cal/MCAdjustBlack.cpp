/*
 * Holds the arithmetic that both black steps share, and the choice between them. Offsets are
 * converted to whole levels and back, and a wanted black is raised to one the primaries can mix on
 * top of the native black. Once a step has found its offsets, setTargetLUTWithOffset replaces the
 * measuring curve in the monitor with the lifted target curves.
 */
#include "logic/cal/MCAdjustBlack.h"

#include <algorithm>
#include <cmath>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCMonitorUtil.h"
#include "logic/MCToneCurve.h"
#include "logic/cal/MCAdjustBlackBalance.h"
#include "logic/cal/MCAdjustBlackLevel.h"
#include "tseq/MCResultCodes.h"
#include "twbase/twerror_exception.h"

namespace Logic {

std::unique_ptr<MCAdjustBlack> MCAdjustBlack::New(MCPolicy policy, const MCTarget::BlackLevel& blackLevel)
{
    if (policy == 2 || blackLevel.is(2))
        return std::make_unique<MCAdjustBlackBalance>();
    return std::make_unique<MCAdjustBlackLevel>();
}

unsigned MCAdjustBlack::LUTValueToBlackLevel(double offset, unsigned n)
{
    // Written as a negation so that a NaN offset gives 0 as well.
    if (!(offset > 0.0))
        return 0;
    // With n = 1024 an offset of 0.01 is 227.56 steps and becomes level 228, which converts back
    // to 0.01002. The limit is applied while the value is still a double, so a large offset cannot
    // overflow the cast.
    const double level = std::trunc(offset / (BlackLevelMaxRatio() / n) + 0.5);
    return level >= n ? n : static_cast<unsigned>(level);
}

double MCAdjustBlack::BlackLevelToLUTValue(unsigned level, unsigned n)
{
    return std::min(level * BlackLevelMaxRatio() / n, BlackLevelMaxRatio());
}

MCAdjustBlack::TargetYPair
MCAdjustBlack::targetBlackWithNoChangeOnOneColor(const colour& target, const PrimaryColours& primaries, int channel)
{
    const colour* a = &primaries.green;
    const colour* b = &primaries.blue;
    if (channel == 1)
        a = &primaries.red;
    else if (channel != 0) {
        a = &primaries.red;
        b = &primaries.green;
    }
    const colour& k = primaries.black;
    const double sa = a->X + a->Y + a->Z, sb = b->X + b->Y + b->Z, sk = k.X + k.Y + k.Z;
    const double xt = target.x, yt = target.y;
    // Black plus s0 of a plus s1 of b must have the target's x and y. Setting its X to x times its
    // X + Y + Z, and its Y likewise, gives these two linear equations in s0 and s1.
    const double m[4] = {sa * xt - a->X, sb * xt - b->X, sa * yt - a->Y, sb * yt - b->Y};
    const double r[2] = {k.X - sk * xt, k.Y - sk * yt};
    // Parallel lines (the target on the line through the two primaries) have no solution; a
    // determinant that is zero but for rounding gives one of no meaning, so it counts as none.
    const double det = m[0] * m[3] - m[1] * m[2];
    if (!(std::fabs(det) > 1e-9 * (std::fabs(m[0] * m[3]) + std::fabs(m[1] * m[2]))))
        MCThrow(MCCode::NoColourMatrix);
    double s[2] = {};
    try {
        (~matrixtmp<double>(m, 2, 2) * matrixtmp<double>(r, 2, 1)).copyToArray(s, 2);
    } catch (const twerror_exception&) {
        // The two primaries' lines through the target chromaticity are parallel: no black to aim at.
        MCThrow(MCCode::NoColourMatrix);
    }
    return TargetYPair{k.Y + s[0] * a->Y + s[1] * b->Y, s[0] < 0.0 || s[1] < 0.0};
}

colour MCAdjustBlack::recalcTargetBlack(const colour& target, const PrimaryColours& primaries)
{
    TargetYPair pairs[3];
    for (int channel = 0; channel < 3; ++channel)
        pairs[channel] = targetBlackWithNoChangeOnOneColor(target, primaries, channel);
    std::sort(pairs, pairs + 3, TargetYPairAscend);
    // The lowest candidate that needs no negative primary wins; when the two lowest are negative,
    // the highest is taken whatever its flag. Candidates 0.2 (negative), 0.3 and 0.5 give 0.3, so
    // a target of 0.25 is raised to 0.3 while 0.4 stays.
    const double minimum = !pairs[0].negative ? pairs[0].Y : !pairs[1].negative ? pairs[1].Y : pairs[2].Y;
    colour out = target;
    out.Y = target.Y >= 0.0 ? std::max(target.Y, minimum) : minimum;
    // X and Z still belong to the old Y and must follow the new one.
    Colour_Yxy2XZ(&out);
    return out;
}

void MCAdjustBlack::setTargetLUTWithOffset(MCCalibrator* c, double offsetR, double offsetG, double offsetB)
{
    const unsigned n = c->lutSize();
    std::vector<double> r(n), g(n), b(n);
    // The curves follow the native white and black, not the black just adjusted, which matters for
    // the L* curve.
    MCCalcTargetRGBTRC(c->target().gamma, c->nativeXYZ().white.Y, c->nativeXYZ().black.Y, r, g, b);
    std::vector<double> lr, lg, lb;
    MCCalcLUTWithOffsetAndTRC(offsetR, r, lr);
    MCCalcLUTWithOffsetAndTRC(offsetG, g, lg);
    MCCalcLUTWithOffsetAndTRC(offsetB, b, lb);
    MCSetLUT(c->serial(), c->product(), lr, lg, lb);
}

std::vector<double> MCAdjustBlack::ramp(unsigned n)
{
    std::vector<double> out(n);
    // Entry 0 is 0, so after lifting it equals the offset itself, and that is what the black patch
    // shows during the loops.
    for (unsigned i = 0; i < n; ++i)
        out[i] = std::pow(static_cast<double>(i) / static_cast<double>(n - 1), 2.2);
    return out;
}

} // namespace Logic
