#include "ToneRamps.h"

#include <algorithm>
#include <cmath>

#include "DeviceLists.h"
#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

constexpr double kDropTolerance = 0.01;     // a fall larger than this (of the span) is not noise
constexpr double kPowerLawTolerance = 0.02; // largest departure from the fitted power law
constexpr double kBlackTolerance = 0.002;   // output still at black
constexpr double kFullTolerance = 0.002;    // output already at full
constexpr double kClipLevel = 250;          // reaching full below this level is clipping
constexpr double kRollOffSlope = 0.5;       // top slope below this share of the power law's is a roll-off

} // namespace

ToneRamps::ToneRamps(const XYZColour* tone, int count)
{
    if (!tone || count != DeviceLists::kToneCount)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "tone data do not match the tone list");
    for (int i = 0; i < DeviceLists::kToneLevels; ++i)
        levels_.push_back(DeviceLists::level(i, DeviceLists::kToneLevels));
    for (int r = 0; r < DeviceLists::kToneRamps; ++r)
        for (int i = 0; i < DeviceLists::kToneLevels; ++i) {
            const XYZColour& c = tone[r * DeviceLists::kToneLevels + i];
            if (!std::isfinite(c.X) || !std::isfinite(c.Y) || !std::isfinite(c.Z))
                throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "tone data are not finite");
            y_[size_t(r)].push_back(c.Y);
        }
}

std::vector<double> ToneRamps::relative(Ramp r) const
{
    const std::vector<double>& y = luminance(r);
    const double span = y.back() - y.front();
    if (!(span > 0.0))
        return {};
    std::vector<double> t;
    for (double v : y)
        t.push_back((v - y.front()) / span);
    return t;
}

std::vector<double> ToneRamps::drives() const
{
    std::vector<double> d;
    for (double l : levels_)
        d.push_back(l / 255.0);
    return d;
}

ToneRamps::ToneClass ToneRamps::toneClass(Ramp r) const
{
    const std::vector<double> t = relative(r);
    if (t.empty())
        return Unusable;
    for (size_t i = 1; i < t.size(); ++i)
        if (t[i] < t[i - 1] - kDropTolerance)
            return Unusable;
    const std::vector<double> d = drives();
    const double g = ToneCurve::fitGamma(d, t);
    double worst = 0.0;
    int dark = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        worst = std::max(worst, std::fabs(t[i] - std::pow(d[i], g)));
        if (d[i] >= 0.1 && t[i] <= kBlackTolerance)
            ++dark;
    }
    if (worst <= kPowerLawTolerance)
        return PowerLaw;
    return dark >= 2 ? CrushedShadows : OtherCurve;
}

ToneRamps::HighlightClass ToneRamps::highlightClass(Ramp r, int* fullLevel) const
{
    const std::vector<double> t = relative(r);
    if (fullLevel)
        *fullLevel = 255;
    if (t.empty())
        return Reversed;
    const size_t last = t.size() - 1;
    for (size_t i = 0; i < last; ++i)
        if (t[i] > 1.0 + kFullTolerance)
            return Reversed;
    size_t full = last;
    for (size_t i = 0; i < last; ++i)
        if (t[i] >= 1.0 - kFullTolerance) {
            full = i;
            break;
        }
    if (fullLevel)
        *fullLevel = int(levels_[full]);
    if (levels_[full] < kClipLevel)
        return Clipped;
    const std::vector<double> d = drives();
    // A power law rises at the top with slope gamma; a display that compresses its highlights rises slower.
    const double slope = (t[last] - t[last - 1]) / (d[last] - d[last - 1]);
    const double expected = ToneCurve::fitGamma(d, t);
    return slope < kRollOffSlope * expected ? RolledOff : Rising;
}

} // namespace vemu
