// Where a drive falls on one axis of a measured grid: the cell and the weight of its upper node.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vemu {

// A channel's light output at drive d, linear between the entries of its table.
inline double shapedOutput(const std::vector<double>& table, double d)
{
    const double p = std::clamp(d, 0.0, 1.0) * double(table.size() - 1);
    const size_t lo = std::min(size_t(p), table.size() - 2);
    return table[lo] + (table[lo + 1] - table[lo]) * (p - double(lo));
}

// A shaper's light output at the lower and the upper node of cell lo on an axis of n nodes.
inline void shapedCellEnds(int n, const std::vector<double>& shaper, int lo, double& below, double& above)
{
    below = shapedOutput(shaper, double(lo) / (n - 1));
    above = shapedOutput(shaper, double(lo + 1) / (n - 1));
}

// The cell below drive d (0..1) on an axis of n nodes and the weight f of its upper node; with a shaper
// (a non-empty tone table) the weight follows the channel's light output across the cell. A drive that is not a
// number (a search run off the double range) takes the first cell rather than an index outside the grid.
inline void gridCell(int n, const std::vector<double>& shaper, double d, int& lo, double& f)
{
    if (std::isnan(d))
        d = 0.0;
    const double p = std::clamp(d, 0.0, 1.0) * (n - 1);
    lo = std::min(int(p), n - 2);
    f = p - lo;
    if (!shaper.empty()) {
        double below, above;
        shapedCellEnds(n, shaper, lo, below, above);
        if (above - below > 1e-9)
            f = std::clamp((shapedOutput(shaper, p / (n - 1)) - below) / (above - below), 0.0, 1.0);
    }
}

// How fast the weight f of gridCell rises with the drive d inside the cell gridCell gives for d: n - 1 without a
// shaper, else the slope of the channel's light output over the cell's rise in it.
inline double gridCellSlope(int n, const std::vector<double>& shaper, double d, int lo)
{
    if (shaper.empty())
        return n - 1;
    double below, above;
    shapedCellEnds(n, shaper, lo, below, above);
    if (!(above - below > 1e-9))
        return n - 1;
    const double p = std::clamp(std::isnan(d) ? 0.0 : d, 0.0, 1.0) * double(shaper.size() - 1);
    const size_t at = std::min(size_t(p), shaper.size() - 2);
    return (shaper[at + 1] - shaper[at]) * double(shaper.size() - 1) / (above - below);
}

// The derivatives of the trilinear value inside one cell, row by row (XYZ) and column by column (R, G, B): v holds
// the cell's eight corners, red bit high, f the weights of the upper nodes and s their slopes against the drives.
inline void cellSlopes(const std::array<double, 3>* const v[8], const double f[3], const double s[3], double j[9])
{
    const double g0 = 1 - f[0], g1 = 1 - f[1], g2 = 1 - f[2];
    for (int r = 0; r < 3; ++r) {
        const size_t c = size_t(r);
        // Each axis: the rise along it on the four edges that run its way, weighted by the other two axes.
        j[r * 3 + 0] = s[0] * (g1 * g2 * ((*v[4])[c] - (*v[0])[c]) + g1 * f[2] * ((*v[5])[c] - (*v[1])[c]) +
                               f[1] * g2 * ((*v[6])[c] - (*v[2])[c]) + f[1] * f[2] * ((*v[7])[c] - (*v[3])[c]));
        j[r * 3 + 1] = s[1] * (g0 * g2 * ((*v[2])[c] - (*v[0])[c]) + g0 * f[2] * ((*v[3])[c] - (*v[1])[c]) +
                               f[0] * g2 * ((*v[6])[c] - (*v[4])[c]) + f[0] * f[2] * ((*v[7])[c] - (*v[5])[c]));
        j[r * 3 + 2] = s[2] * (g0 * g1 * ((*v[1])[c] - (*v[0])[c]) + g0 * f[1] * ((*v[3])[c] - (*v[2])[c]) +
                               f[0] * g1 * ((*v[5])[c] - (*v[4])[c]) + f[0] * f[1] * ((*v[7])[c] - (*v[6])[c]));
    }
}

} // namespace vemu
