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

// solve3 for the search's steps, through the adjugate at once rather than a determinant per unknown.
inline double newtonStep(const double m[9], const double b[3], double x[3])
{
    const double c00 = m[4] * m[8] - m[5] * m[7], c01 = m[2] * m[7] - m[1] * m[8], c02 = m[1] * m[5] - m[2] * m[4];
    const double c10 = m[5] * m[6] - m[3] * m[8], c11 = m[0] * m[8] - m[2] * m[6], c12 = m[2] * m[3] - m[0] * m[5];
    const double c20 = m[3] * m[7] - m[4] * m[6], c21 = m[1] * m[6] - m[0] * m[7], c22 = m[0] * m[4] - m[1] * m[3];
    const double det = m[0] * c00 + m[1] * c10 + m[2] * c20;
    if (std::fabs(det) < 1e-15)
        return 0.0;
    x[0] = (c00 * b[0] + c01 * b[1] + c02 * b[2]) / det;
    x[1] = (c10 * b[0] + c11 * b[1] + c12 * b[2]) / det;
    x[2] = (c20 * b[0] + c21 * b[1] + c22 * b[2]) / det;
    return det;
}

// Where a search ended: the device RGB 0..1 (not a number when the grid's slopes run off the double range), and
// whether it meets the target (rather than the nearest colour the clipped search stopped at).
struct SearchEnd {
    Vec3 rgb;
    bool onTarget;
};

// A Newton step in device RGB below which a search has met its target: taking it leaves an error of the order of
// its square, far below the tables' rounding (1/131070).
constexpr double kConverged = 1e-8;

inline Vec3 clampedToDevice(const Vec3& v)
{
    return {std::clamp(v[0], 0.0, 1.0), std::clamp(v[1], 0.0, 1.0), std::clamp(v[2], 0.0, 1.0)};
}

// The colorant matrix of the grid, row by row: its three primaries, black taken off, as columns.
inline void colorantMatrix(const MeasuredGrid& grid, double m[9])
{
    const PatchGrid& g = grid.grid();
    const Vec3& k = grid.node(0, 0, 0);
    const Vec3* const primaries[3] = {&grid.node(g.size(0) - 1, 0, 0), &grid.node(0, g.size(1) - 1, 0),
                                      &grid.node(0, 0, g.size(2) - 1)};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r * 3 + c] = (*primaries[c])[size_t(r)] - k[size_t(r)];
}

// Where a search starts when it knows no nearer device RGB: the target in the matrix model of the grid's black and
// three primaries, each channel's share then taken back along the grid's own ramp of that channel, so that the tone
// response the model leaves out is undone before the first step.
inline Vec3 rampStart(const MeasuredGrid& grid, const Vec3& target)
{
    const PatchGrid& g = grid.grid();
    const Vec3& k = grid.node(0, 0, 0);
    double m[9];
    colorantMatrix(grid, m);
    const auto share = [&](const Vec3& v, double x[3]) {
        const double rhs[3] = {v[0] - k[0], v[1] - k[1], v[2] - k[2]};
        return solve3(m, rhs, x) != 0.0;
    };
    double x[3] = {0.5, 0.5, 0.5};
    if (!share(target, x))
        return {0.5, 0.5, 0.5};
    Vec3 start{};
    for (int c = 0; c < 3; ++c) {
        // The channel's share at each node of its ramp (the others dark) rises from 0 to 1; the first cell that
        // reaches the target's share holds its position.
        const int n = g.size(c);
        double below = 0.0, at = 0.0;
        int i = 1;
        for (; i < n; ++i) {
            double y[3];
            share(grid.node(c == 0 ? i : 0, c == 1 ? i : 0, c == 2 ? i : 0), y);
            at = y[c];
            if (at >= x[c])
                break;
            below = at;
        }
        const double f = i < n && at > below ? (x[c] - below) / (at - below) : 1.0;
        start[size_t(c)] = (std::min(i, n - 1) - 1 + std::clamp(f, 0.0, 1.0)) / (n - 1);
    }
    return clampedToDevice(start);
}

// A channel at an end of its range that the Newton step d would drive further out stays there: d becomes the
// least-squares step of the other channels (j d = e as near as they can make it), so that a target outside the
// gamut is searched towards its nearest colour on the gamut's surface. True when a channel was kept.
inline bool keepClippedChannels(const double j[9], const double e[3], const Vec3& rgb, double d[3])
{
    bool keep[3];
    int free = 0;
    for (int c = 0; c < 3; ++c) {
        keep[c] = (rgb[size_t(c)] <= 0.0 && d[c] < -kConverged) || (rgb[size_t(c)] >= 1.0 && d[c] > kConverged);
        free += keep[c] ? 0 : 1;
    }
    if (free == 3)
        return false;
    int cols[2] = {0, 0}, n = 0;
    for (int c = 0; c < 3; ++c) {
        d[c] = 0.0;
        if (!keep[c])
            cols[n++] = c;
    }
    // The normal equations of the free columns: one or two unknowns.
    double a[2][2] = {{0, 0}, {0, 0}}, b[2] = {0, 0};
    for (int u = 0; u < n; ++u) {
        for (int r = 0; r < 3; ++r)
            b[u] += j[r * 3 + cols[u]] * e[r];
        for (int v = 0; v < n; ++v)
            for (int r = 0; r < 3; ++r)
                a[u][v] += j[r * 3 + cols[u]] * j[r * 3 + cols[v]];
    }
    if (n == 1 && a[0][0] > 0.0) {
        d[cols[0]] = b[0] / a[0][0];
    } else if (n == 2) {
        const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        if (det > 0.0) {
            d[cols[0]] = (b[0] * a[1][1] - a[0][1] * b[1]) / det;
            d[cols[1]] = (a[0][0] * b[1] - a[1][0] * b[0]) / det;
        }
    }
    return true;
}

// Damped Newton steps from start on a grid (grid.sampleWithSlopes), clipped to the device gamut, until the step
// is below kConverged (the target met: the device RGB it gives is the same to far below the tables' rounding
// wherever the search started) or no longer brings the XYZ nearer the target. Outside the gamut the channels the
// gamut clips stay clipped and the others take the least-squares steps towards the target.
// Inlined into each caller, so that a caller built for wider registers takes the grid's work with it.
template <typename Grid>
[[gnu::always_inline]] inline SearchEnd newtonSearch(const Grid& grid, const Vec3& start, const Vec3& target)
{
    const auto distance2 = [](const Vec3& a, const Vec3& b) {
        return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
    };
    Vec3 rgb = clampedToDevice(start);
    double j[9];
    Vec3 f = grid.sampleWithSlopes(rgb, j);
    double err = distance2(f, target);
    for (int iter = 0; iter < 60 && err > 0.0; ++iter) {
        const double e[3] = {target[0] - f[0], target[1] - f[1], target[2] - f[2]};
        double d[3];
        if (newtonStep(j, e, d) == 0.0)
            break;
        if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]))
            return {{NAN, NAN, NAN}, false};
        const bool clipped = keepClippedChannels(j, e, rgb, d);
        if (std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])}) <= kConverged)
            return {clampedToDevice({rgb[0] + d[0], rgb[1] + d[1], rgb[2] + d[2]}), !clipped};
        // The Newton step, halved until the distance falls.
        bool improved = false;
        for (double step = 1.0; step > 1.0 / 64; step /= 2) {
            const Vec3 cand = clampedToDevice({rgb[0] + step * d[0], rgb[1] + step * d[1], rgb[2] + step * d[2]});
            if (cand == rgb)
                break;
            // The slopes with the sample: a candidate is seldom turned down.
            double jc[9];
            const Vec3 fc = grid.sampleWithSlopes(cand, jc);
            const double ec = distance2(fc, target);
            if (ec < err) {
                rgb = cand;
                f = fc;
                err = ec;
                std::copy(jc, jc + 9, j);
                improved = true;
                break;
            }
        }
        if (!improved)
            break;
    }
    return {rgb, err == 0.0};
}

} // namespace vemu
