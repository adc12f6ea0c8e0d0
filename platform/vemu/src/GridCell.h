// Where a drive falls on one axis of a measured grid: the cell and the weight of its upper node.
#pragma once

#include <algorithm>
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
        const double below = shapedOutput(shaper, double(lo) / (n - 1));
        const double above = shapedOutput(shaper, double(lo + 1) / (n - 1));
        if (above - below > 1e-9)
            f = std::clamp((shapedOutput(shaper, p / (n - 1)) - below) / (above - below), 0.0, 1.0);
    }
}

} // namespace vemu
