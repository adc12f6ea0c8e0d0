/*
 * Fills parts of the target from the C interface's types and answers two questions about it:
 * whether the three gamma channels agree and whether the gamut was left native. A null pointer
 * means absent: the gamma table stays empty, and an HLG setting is cleared.
 */
#include "MCTarget.h"

#include <cmath>
#include <limits>

#include "MCColour.h"

// The chromaticity of D65 with zero luminance; a user that needs Y sets it, as the value
// brightness step does.
MCTarget::WhitePoint::WhitePoint() : white(colour_with_Yxy(0.0, 0.3127, 0.329)) {}

MCTarget::Gamma::Gamma(MCGammaType t, double g, const double* values, unsigned long count) : type(t), gamma(g)
{
    if (values && count != 0)
        table.assign(values, values + count);
}

namespace {

// Tables compare at 16-bit precision.
long long quantise16(double v) { return static_cast<long long>(std::trunc(v * 65535.0 + 0.5)); }

} // namespace

bool MCTarget::RGBGamma::isSameAll(const char*, const char*) const
{
    if (red.type != green.type || red.type != blue.type)
        return false;
    if (red.type == 1) {
        const size_t n = red.table.size();
        // Three empty tables do not count as one curve.
        if (n == 0 || green.table.size() != n || blue.table.size() != n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            // Entries that round to the same 16-bit step are equal: 0.5 and 0.50001 both become
            // 32768.
            const long long r = quantise16(red.table[i]);
            if (quantise16(green.table[i]) != r || quantise16(blue.table[i]) != r)
                return false;
        }
        return true;
    }
    if (red.type == 0) {
        // Gammas a hundredth apart as given (2.2 and 2.21) differ; their doubles differ by a hair
        // less than 0.01, so the limit allows for the representation error.
        const double limit = 0.01 - 1e-12;
        return std::fabs(red.gamma - green.gamma) < limit && std::fabs(red.gamma - blue.gamma) < limit;
    }
    // Any other type has no parameter to compare, so equal types are enough.
    return true;
}

bool MCTarget::Gamut::isNative() const
{
    const double eps = std::numeric_limits<double>::epsilon();
    for (const colour* c : {&gamut.red, &gamut.green, &gamut.blue}) {
        // One coordinate at zero is enough: a red of x 0.64, y 0 already makes the gamut native.
        if (std::fabs(c->x) <= eps || std::fabs(c->y) <= eps)
            return true;
    }
    return false;
}

void MCTarget::HLGSystemGamma::setValue(const MCHLGSystemGamma* v)
{
    if (v)
        value = v->value;
    else
        value.reset();
}

void MCTarget::HLGSystemGamma::setClipping(const MCHLGSystemGammaClipping* c)
{
    if (c)
        clipping = c->value;
    else
        clipping.reset();
}
