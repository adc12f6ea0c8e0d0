// The correlator's arithmetic: the gamma of the grey ramp, the grey-data floors and the verification limits.
#include <cmath>

#include "correlation/OPTK2Correlator.h"

namespace vora {

namespace {

constexpr double kGammaStart = 2.2;
constexpr double kGammaStep = 0.005;
constexpr double kGammaLowest = 1.0;
constexpr double kGammaHighest = 5.0;

// Emission floors of the 9-point grey data.
constexpr double kSteepestFall = 20.0;
constexpr double kDarkest = 0.0001;
constexpr double kDarkFloor = 0.00015;
constexpr double kDarkNeighbour = 0.0002;

} // namespace

double OPTK2Correlator::calcGamma(const colour& white, const colour& black, const std::vector<colour>& greys,
                                  const std::vector<int32_t>& levels)
{
    auto error = [&](double g) {
        double e = 0;
        for (std::size_t i = 0; i < greys.size() && i < levels.size(); ++i) {
            const double n = (greys[i].Y - black.Y) / white.Y;
            e += std::fabs(std::pow(levels[i] / 255.0, g) - n);
        }
        return e;
    };
    double g = kGammaStart;
    double best = error(g);
    const double step = error(kGammaStart + kGammaStep) > best ? -kGammaStep : kGammaStep;
    for (;;) {
        g += step;
        const double e = error(g);
        if (e > best)
            return g - step;
        // A NaN error fails the comparison above, so it has to be caught here or the walk would go
        // on.
        if (g < kGammaLowest || g > kGammaHighest || !std::isfinite(e))
            return kGammaStart;
        best = e;
    }
}

void OPTK2Correlator::correctGrayData(KMTUNE_MEASDATA_CORRECT_GRAY& data)
{
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c) {
            double& here = data.emission[i][c];
            double& next = data.emission[i + 1][c];
            if (next < here / kSteepestFall)
                next = here / kSteepestFall;
            // With 0.00012 followed by 0.00005, the second becomes 0.00015 and the first is lifted
            // to 0.0002, so that it does not end up below its darker neighbour.
            if (next <= kDarkest) {
                next = kDarkFloor;
                if (here < kDarkFloor)
                    here = kDarkNeighbour;
            }
        }
}

// The Y limit scales with the reference: at 100 the built-in sensor may be 5 off, at 0 it must
// match exactly. A NaN in any compared value fails.
bool OPTK2Correlator::agrees(const colour& reference, const colour& builtin)
{
    return std::fabs(reference.Y - builtin.Y) <= 0.05 * reference.Y && std::fabs(reference.x - builtin.x) <= 0.005 &&
           std::fabs(reference.y - builtin.y) <= 0.005;
}

} // namespace vora
