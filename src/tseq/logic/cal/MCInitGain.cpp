/*
 * Expresses the target white as amounts of the monitor's native red, green and blue, and sends
 * those amounts to the monitor as a diagonal colour matrix.
 */
#include "logic/cal/MCInitGain.h"

#include <algorithm>
#include <cmath>

#include "MCCalibrator.h"
#include "huecalc/huecalc.h"
#include "logic/MCColourArithmetic.h"
#include "logic/MCMonitorUtil.h"
#include "tseq/MCResultCodes.h"

namespace Logic {

void MCInitGain::doExec(MCCalibrator* c)
{
    const matrixtmp<double> toRGB = MCXYZtoRGBMatrix(c->nativeXYZ());
    // Only the chromaticity comes from the target; the luminance is the native white's, so both
    // whites are compared at the same level.
    colour white = c->target().whitePoint.white;
    white.Y = c->nativeXYZ().white.Y;
    COLOUR_Yxy2XZ(&white);
    const double w[3] = {white.X, white.Y, white.Z};
    matrixtmp<double> g = toRGB * matrixtmp<double>(w, 3, 1);
    g.normalize(1.0);
    double gains[3] = {};
    g.copyToArray(gains, 3);
    // Without one positive, finite gain there is no white to aim at; a NaN must not reach the monitor.
    const double largest = std::max({gains[0], gains[1], gains[2]});
    if (!std::isfinite(gains[0]) || !std::isfinite(gains[1]) || !std::isfinite(gains[2]) || !(largest > 0.0))
        MCThrow(MCCode::NoColourMatrix);
    double diagonal[9] = {};
    // Indices 0, 4 and 8 form the diagonal, so no channel mixes into another; a gain of -0.1
    // becomes 0 and 1.2 becomes 1.
    for (int i = 0; i < 3; ++i)
        diagonal[i * 4] = std::clamp(gains[i], 0.0, 1.0);
    MCSetColorMatrix(c->serial(), c->product(), matrixtmp<double>(diagonal, 3, 3));
}

} // namespace Logic
