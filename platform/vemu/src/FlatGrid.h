// A measured grid sampled (and its slopes taken) as MeasuredGrid does, to the last bit, at a fraction of its cost:
// the inverse table samples the grid several times for each of its nodes.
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

    // Equal bit for bit to measured().sample(rgb). Inlined into the search, which calls it for every step.
    [[gnu::always_inline]] Vec3 sample(const Vec3& rgb) const
    {
        int lo0, lo1, lo2;
        double f0, f1, f2;
        if (shaped_) {
            gridCell(size_[0], measured_.shaper(0), rgb[0], lo0, f0);
            gridCell(size_[1], measured_.shaper(1), rgb[1], lo1, f1);
            gridCell(size_[2], measured_.shaper(2), rgb[2], lo2, f2);
        } else {
            cell(0, rgb[0], lo0, f0);
            cell(1, rgb[1], lo1, f1);
            cell(2, rgb[2], lo2, f2);
        }
        // The weights of the eight corners, red bit high, as MeasuredGrid forms them: (r * g) * b.
        const double g0 = 1 - f0, g1 = 1 - f1, g2 = 1 - f2;
        const double rg0 = g0 * g1, rg1 = g0 * f1, rg2 = f0 * g1, rg3 = f0 * f1;
        const double w[8] = {rg0 * g2, rg0 * f2, rg1 * g2, rg1 * f2, rg2 * g2, rg2 * f2, rg3 * g2, rg3 * f2};
        const Vec3* base = nodes_ + size_t(lo0) * stride_[0] + size_t(lo1) * stride_[1] + size_t(lo2);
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

    // Equal bit for bit to measured().slopes(rgb, j).
    [[gnu::always_inline]] void slopes(const Vec3& rgb, double j[9]) const
    {
        int lo[3];
        double f[3], s[3];
        for (int a = 0; a < 3; ++a) {
            if (shaped_) {
                gridCell(size_[a], measured_.shaper(a), rgb[size_t(a)], lo[a], f[a]);
                s[a] = gridCellSlope(size_[a], measured_.shaper(a), rgb[size_t(a)], lo[a]);
            } else {
                cell(a, rgb[size_t(a)], lo[a], f[a]);
                s[a] = last_[a];
            }
        }
        const Vec3* base = nodes_ + size_t(lo[0]) * stride_[0] + size_t(lo[1]) * stride_[1] + size_t(lo[2]);
        const Vec3* v[8];
        for (int c = 0; c < 8; ++c)
            v[c] = base + corner_[c];
        cellSlopes(v, f, s, j);
    }

private:
    // gridCell without a shaper, the axis's sizes converted once.
    void cell(int a, double d, int& lo, double& f) const
    {
        const double p = std::clamp(std::isnan(d) ? 0.0 : d, 0.0, 1.0) * last_[a];
        lo = std::min(int(p), size_[a] - 2);
        f = p - lo;
    }

    const MeasuredGrid& measured_;
    const Vec3* nodes_;
    int size_[3];
    double last_[3];   // size - 1, the position of an axis's last node
    size_t stride_[2]; // nodes from one red step, one green step, to the next
    size_t corner_[8]; // nodes from a cell's lowest corner to each of its corners
    bool shaped_;
};

} // namespace vemu
