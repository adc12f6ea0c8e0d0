// The search for the device RGB whose XYZ is nearest a target, written once for any sampler of the grid, so the
// plain sampler and the flat one take the very same steps.
#pragma once

#include <algorithm>
#include <cmath>

#include "MeasuredGrid.h"

namespace vemu {

// Cramer's rule for m x = b (m row by row); returns the determinant, 0 (x untouched) when m is near singular.
inline double solve3(const double m[9], const double b[3], double x[3])
{
    const double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::fabs(det) < 1e-15)
        return 0.0;
    for (int c = 0; c < 3; ++c) {
        double t[9];
        std::copy(m, m + 9, t);
        for (int r = 0; r < 3; ++r)
            t[r * 3 + c] = b[r];
        x[c] = (t[0] * (t[4] * t[8] - t[5] * t[7]) - t[1] * (t[3] * t[8] - t[5] * t[6]) +
                t[2] * (t[3] * t[7] - t[4] * t[6])) /
               det;
    }
    return det;
}

// Device RGB 0..1 whose XYZ (sample(rgb)) is nearest to target, clipped to the device gamut: the matrix model
// of the black and the three primaries gives the start, damped Newton steps on the sampled grid refine it.
template <typename Sample>
Vec3 newtonSearch(const Vec3& black, const Vec3* const primaries[3], const Vec3& target, const Sample& sample)
{
    const auto distance2 = [](const Vec3& a, const Vec3& b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    const auto clamped = [](const Vec3& v) {
        return Vec3{std::clamp(v[0], 0.0, 1.0), std::clamp(v[1], 0.0, 1.0), std::clamp(v[2], 0.0, 1.0)};
    };
    const Vec3& k = black;
    double m[9], rhs[3] = {target[0] - k[0], target[1] - k[1], target[2] - k[2]}, x[3] = {0.5, 0.5, 0.5};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = (*primaries[c])[size_t(r)] - k[size_t(r)];
    solve3(m, rhs, x);
    Vec3 rgb = clamped({x[0], x[1], x[2]});
    Vec3 f = sample(rgb);
    double err = distance2(f, target);
    for (int iter = 0; iter < 30 && err > 1e-14; ++iter) {
        // A finite-difference Jacobian, each probe stepping inwards from the nearer end of its axis.
        double j[9];
        for (int c = 0; c < 3; ++c) {
            Vec3 probe = rgb;
            const double h = probe[size_t(c)] > 0.5 ? -1e-4 : 1e-4;
            probe[size_t(c)] += h;
            const Vec3 fp = sample(probe);
            for (int r = 0; r < 3; ++r)
                j[r * 3 + c] = (fp[size_t(r)] - f[size_t(r)]) / h;
        }
        const double e[3] = {target[0] - f[0], target[1] - f[1], target[2] - f[2]};
        double d[3];
        if (solve3(j, e, d) == 0.0)
            break;
        // The Newton step, halved until the distance falls.
        bool improved = false;
        for (double step = 1.0; step > 1.0 / 64; step /= 2) {
            const Vec3 cand = clamped({rgb[0] + step * d[0], rgb[1] + step * d[1], rgb[2] + step * d[2]});
            const Vec3 fc = sample(cand);
            const double ec = distance2(fc, target);
            if (ec < err) {
                rgb = cand;
                f = fc;
                err = ec;
                improved = true;
                break;
            }
        }
        if (!improved)
            break;
    }
    return rgb;
}

} // namespace vemu
