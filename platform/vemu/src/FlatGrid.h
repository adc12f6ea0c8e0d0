// A measured grid sampled as MeasuredGrid::sample does, to the last bit, at a fraction of its cost: the inverse
// table samples the grid some twenty times for each of its nodes.
#pragma once

#include <algorithm>
#include <cmath>

#include "GridCell.h"
#include "MeasuredGrid.h"

namespace vemu {

class FlatGrid {
public:
    // Keeps a reference to measured, which must outlive this.
    explicit FlatGrid(const MeasuredGrid& measured);

    const MeasuredGrid& measured() const { return measured_; }

    // Equal bit for bit to measured().sample(rgb).
    Vec3 sample(const Vec3& rgb) const
    {
        int lo[3];
        double f[3];
        for (int a = 0; a < 3; ++a) {
            if (shaped_) {
                gridCell(size_[a], measured_.shaper(a), rgb[size_t(a)], lo[a], f[a]);
                continue;
            }
            // gridCell without a shaper, the axis's sizes converted once.
            const double p = std::clamp(std::isnan(rgb[size_t(a)]) ? 0.0 : rgb[size_t(a)], 0.0, 1.0) * last_[a];
            lo[a] = std::min(int(p), size_[a] - 2);
            f[a] = p - lo[a];
        }
        // The weights of the eight corners, red bit high, as MeasuredGrid forms them: (r * g) * b.
        const double g0 = 1 - f[0], g1 = 1 - f[1], g2 = 1 - f[2];
        const double rg[4] = {g0 * g1, g0 * f[1], f[0] * g1, f[0] * f[1]};
        const double w[8] = {rg[0] * g2, rg[0] * f[2], rg[1] * g2, rg[1] * f[2],
                             rg[2] * g2, rg[2] * f[2], rg[3] * g2, rg[3] * f[2]};
        const Vec3* base = nodes_ + size_t(lo[0]) * stride_[0] + size_t(lo[1]) * stride_[1] + size_t(lo[2]);
        // MeasuredGrid skips a corner of weight 0; its nodes are finite, so that term is a zero, and adding a zero
        // to a sum that starts at +0 changes no bit: every corner is added here, in the same order.
        double x = 0.0, y = 0.0, z = 0.0;
        for (int c = 0; c < 8; ++c) {
            const Vec3& v = base[corner_[c]];
            x += w[c] * v[0];
            y += w[c] * v[1];
            z += w[c] * v[2];
        }
        return {x, y, z};
    }

private:
    const MeasuredGrid& measured_;
    const Vec3* nodes_;
    int size_[3];
    double last_[3];   // size - 1, the position of an axis's last node
    size_t stride_[2]; // nodes from one red step, one green step, to the next
    size_t corner_[8]; // nodes from a cell's lowest corner to each of its corners
    bool shaped_;
};

} // namespace vemu
