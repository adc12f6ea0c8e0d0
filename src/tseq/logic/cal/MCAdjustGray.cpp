/*
 * Chooses between a gray step that corrects tones and one that does nothing, and supplies the
 * interpolation that carries a corrected anchor level over to the levels beside it.
 */
#include "logic/cal/MCAdjustGray.h"

#include <algorithm>
#include <cmath>

#include "logic/cal/MCAdjustGrayBalance.h"

namespace Logic {

std::unique_ptr<MCAdjustGray> MCAdjustGray::New(const char* serial, const char* product, MCPolicy policy,
                                                const MCTarget::RGBGamma& gamma)
{
    if (policy != 0 && gamma.isSameAll(serial, product))
        return std::make_unique<MCAdjustGrayBalance>();
    return std::make_unique<MCAdjustGray>();
}

void MCAdjustGray::fillLUT(const std::vector<unsigned>& adjusted, const std::vector<double>& trc,
                           std::vector<double>& lut)
{
    if (adjusted.size() < 2)
        return;
    for (size_t k = 1; k < adjusted.size(); ++k) {
        const unsigned a = adjusted[k - 1], b = adjusted[k];
        // Anchors must be ascending: equal, adjacent or reversed pairs have nothing to fill, and a
        // pair reaching past either table is passed over.
        if (b <= a + 1 || b >= lut.size() || b >= trc.size())
            continue;
        // Anchors on a flat stretch of the curve give no slope; the levels between them stay.
        if (!(std::fabs(trc[b] - trc[a]) > 0.0))
            continue;
        const double slope = (lut[b] - lut[a]) / (trc[b] - trc[a]);
        // Levels keep their share of the curve's rise: trc 0.2 to 0.6 with lut 0.3 to 0.5 gives
        // slope 0.5, so trc 0.4 becomes 0.4.
        for (unsigned j = a + 1; j < b; ++j)
            lut[j] = std::clamp(lut[a] + (trc[j] - trc[a]) * slope, 0.0, 1.0);
    }
}

} // namespace Logic
