/*
 * Decides between the grid and the two matrix lists in two steps: the mixtures are tested against
 * the sums of their primaries, and only a device that passes has its channels' tone curves
 * compared with the grey's. Both tests work on ratios of light above black, so the unit of the
 * measurement drops out. Each keeps the worst deviation found, so one bad patch is enough to
 * change the answer.
 */
#include "AheadClassifier.h"

#include <algorithm>
#include <cmath>

#include "DeviceLists.h"
#include "MeasuredGrid.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

int AheadClassifier::type(const XYZColour* measured, int count)
{
    MeasuredGrid::requireFinite(measured, count, DeviceLists::AheadCount);
    auto at = [&](int i) { return Vec3{measured[i].X, measured[i].Y, measured[i].Z}; };
    const Vec3 k = at(DeviceLists::Black);
    const double span = measured[DeviceLists::White].Y - k[1];
    if (!(span > 0.0))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "the white is not brighter than black");

    // Each mixture against the sum of its primaries, black counted once.
    struct Mix {
        int mixture;
        int parts[3];
    };
    // The -1 fills the third place of a secondary, which has two primaries; the loop below skips
    // it.
    const Mix mixes[] = {{DeviceLists::White, {DeviceLists::Red, DeviceLists::Green, DeviceLists::Blue}},
                         {DeviceLists::Cyan, {DeviceLists::Green, DeviceLists::Blue, -1}},
                         {DeviceLists::Magenta, {DeviceLists::Red, DeviceLists::Blue, -1}},
                         {DeviceLists::Yellow, {DeviceLists::Red, DeviceLists::Green, -1}}};
    double additivity = 0.0;
    for (const Mix& m : mixes) {
        // With black at Y 1 and primaries at 22, 73 and 8, the expected white is 1 + 21 + 72 + 7 =
        // 101.
        Vec3 sum = k;
        for (int part : m.parts)
            if (part >= 0)
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += at(part)[c] - k[c];
        // X, Y and Z errors are all divided by the luminance span, so a dark component cannot
        // inflate its own error.
        for (size_t c = 0; c < 3; ++c)
            additivity = std::max(additivity, std::fabs(at(m.mixture)[c] - sum[c]) / span);
    }
    if (additivity > kAdditivityTolerance)
        return LIBVEMU_PATCHLIST_GRID;

    // Each channel's relative output at half and quarter level against the grey's.
    const int full[3] = {DeviceLists::Red, DeviceLists::Green, DeviceLists::Blue};
    const int steps[2][4] = {
        {DeviceLists::HalfRed, DeviceLists::HalfGreen, DeviceLists::HalfBlue, DeviceLists::HalfGrey},
        {DeviceLists::QuarterRed, DeviceLists::QuarterGreen, DeviceLists::QuarterBlue, DeviceLists::QuarterGrey}};
    double spread = 0.0;
    for (const auto& step : steps) {
        const double grey = (measured[step[3]].Y - k[1]) / span;
        for (int c = 0; c < 3; ++c) {
            const double channelSpan = measured[full[c]].Y - k[1];
            // A channel that does not rise has no relative output to divide out, so the answer
            // falls to separate curves.
            if (!(channelSpan > 0.0))
                return DeviceLists::kChannelTone;
            spread = std::max(spread, std::fabs((measured[step[c]].Y - k[1]) / channelSpan - grey));
        }
    }
    return spread <= kSharedToneTolerance ? DeviceLists::kSharedTone : DeviceLists::kChannelTone;
}

} // namespace vemu
