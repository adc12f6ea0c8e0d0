/*
 * Converts fractional values to scaled integers and back, so records can store them as whole
 * numbers. The list and colour forms apply the single-value functions to each component and
 * therefore share their limits.
 */
#include "FixedPoint.h"

#include <climits>
#include <cmath>

namespace tw {
namespace fixed_point {

unsigned int toUnsigned(double x, double scale)
{
    // Written as a negated test so that NaN, which fails every comparison, also returns here.
    if (!(x >= 0.0))
        return 0;
    // Adding a half before truncation rounds: 2.2 at scale 100 gives about 220.5 and is stored as
    // 220.
    const double scaled = x * scale + 0.5;
    // Converting an out-of-range double is undefined; a value too large for the field saturates.
    if (!(scaled < 4294967296.0))
        return UINT_MAX;
    return static_cast<unsigned int>(scaled);
}

int toSigned(double x, double scale)
{
    const double scaled = x * scale + 0.5;
    // NaN would slip past both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0)
        return INT_MAX;
    // The cast drops the fraction, so values between this bound and -2147483648 still fit.
    if (scaled <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(scaled);
}

double fromUnsigned(unsigned int stored, double scale) { return stored / scale; }

double fromSigned(int stored, double scale) { return stored / scale; }

std::vector<unsigned int> toUnsigned(const std::vector<double>& xs, double scale)
{
    std::vector<unsigned int> stored;
    stored.reserve(xs.size());
    for (double x : xs)
        stored.push_back(toUnsigned(x, scale));
    return stored;
}

std::vector<double> fromUnsigned(const std::vector<unsigned int>& stored, double scale)
{
    std::vector<double> xs;
    xs.reserve(stored.size());
    for (unsigned int v : stored)
        xs.push_back(fromUnsigned(v, scale));
    return xs;
}

std::vector<unsigned int> xyzToUnsigned(const colour& c, double scale)
{
    return {toUnsigned(c.X, scale), toUnsigned(c.Y, scale), toUnsigned(c.Z, scale)};
}

colour xyzFromUnsigned(const std::vector<unsigned int>& stored, double scale)
{
    colour c{};
    if (stored.size() < 3)
        return c;
    c.X = fromUnsigned(stored[0], scale);
    c.Y = fromUnsigned(stored[1], scale);
    c.Z = fromUnsigned(stored[2], scale);
    return c;
}

} // namespace fixed_point
} // namespace tw
