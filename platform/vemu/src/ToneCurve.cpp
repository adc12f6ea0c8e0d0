/*
 * Turns a measured ramp into a normalised curve and evaluates it anywhere in 0..1. The constructor
 * scales and orders the samples, then fits one exponent to them; value interpolates between
 * samples with that exponent, and table samples value.
 */
#include "ToneCurve.h"

#include <algorithm>
#include <cmath>

#include "VemuException.h"
#include "vemu/LibVemu.h"

namespace vemu {

namespace {

constexpr double kMinGamma = 0.3;
constexpr double kMaxGamma = 5.0;

} // namespace

ToneCurve::ToneCurve() : drive_{0.0, 1.0}, output_{0.0, 1.0} {}

ToneCurve::ToneCurve(const std::vector<double>& levels, const std::vector<double>& luminance)
{
    if (levels.size() < 2 || levels.size() != luminance.size() || levels.front() != 0.0 || levels.back() != 255.0)
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "a tone ramp runs from level 0 to 255");
    const double black = luminance.front();
    const double span = luminance.back() - black;
    // Written as a negation so that a NaN span is refused along with a zero or falling one.
    if (!(span > 0.0) || !std::isfinite(span))
        throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "a primary is not brighter than black");
    // A running maximum irons out dips: relative readings 0, 0.3, 0.28, 1 are stored as 0, 0.3,
    // 0.3, 1.
    double highest = 0.0;
    for (size_t i = 0; i < levels.size(); ++i) {
        if (i > 0 && !(levels[i] > levels[i - 1]))
            throw VemuException(LIBVEMU_ERR_BAD_ARGUMENT, "tone levels must rise");
        highest = std::max(highest, std::clamp((luminance[i] - black) / span, 0.0, 1.0));
        drive_.push_back(levels[i] / 255.0);
        output_.push_back(highest);
    }
    output_.front() = 0.0;
    output_.back() = 1.0;
    gamma_ = fitGamma(drive_, output_);
}

double ToneCurve::fitGamma(const std::vector<double>& drive, const std::vector<double>& output)
{
    // Least squares of log(output) = gamma * log(drive), away from the noisy dark end and the white.
    double num = 0.0, den = 0.0;
    for (size_t i = 0; i < drive.size() && i < output.size(); ++i) {
        if (drive[i] < 0.05 || drive[i] > 0.99 || output[i] < 1e-4 || output[i] >= 1.0)
            continue;
        // The logarithms are finite because the test above drops zeros. Dropping output 1 also
        // leaves out samples that have already reached full.
        const double lx = std::log(drive[i]);
        num += lx * std::log(output[i]);
        den += lx * lx;
    }
    if (!(den > 0.0))
        return 2.2;
    return std::clamp(num / den, kMinGamma, kMaxGamma);
}

double ToneCurve::value(double d) const
{
    d = std::clamp(d, 0.0, 1.0);
    // Drive 0 is the first sample, so hi is at least 1 and lo stays valid; d = 1 runs past the end
    // and returns the last output.
    const size_t hi = size_t(std::upper_bound(drive_.begin(), drive_.end(), d) - drive_.begin());
    if (hi >= drive_.size())
        return output_.back();
    const size_t lo = hi - 1;
    const double f = (d - drive_[lo]) / (drive_[hi] - drive_[lo]);
    // Interpolates in the gamma-root domain, where a power law is a straight line. With gamma 2
    // and samples (0.5, 0.25) and (1, 1), d = 0.75 gives 0.75 squared, 0.5625, where a plain line
    // would give 0.625.
    const double a = std::pow(output_[lo], 1.0 / gamma_), b = std::pow(output_[hi], 1.0 / gamma_);
    return std::pow(a + (b - a) * f, gamma_);
}

std::vector<double> ToneCurve::table(int count) const
{
    std::vector<double> out(size_t(std::max(count, 2)));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = value(double(i) / double(out.size() - 1));
    out.front() = 0.0;
    out.back() = 1.0;
    return out;
}

} // namespace vemu
