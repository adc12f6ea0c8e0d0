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
        int lo[3];
        double f[3];
        for (int a = 0; a < 3; ++a)
            locate(a, rgb[size_t(a)], lo[a], f[a]);
        return weighted(cellAt(lo), f);
    }

    // Equal bit for bit to measured().slopes(rgb, j).
    [[gnu::always_inline]] void slopes(const Vec3& rgb, double j[9]) const
    {
        int lo[3];
        double f[3], s[3];
        locateWithSlopes(rgb, lo, f, s);
        cornerSlopes(cellAt(lo), f, s, j);
    }

    // sample(rgb), with slopes(rgb, j) into j, from one look-up of the cell: the same bits as the two.
    [[gnu::always_inline]] Vec3 sampleWithSlopes(const Vec3& rgb, double j[9]) const
    {
        int lo[3];
        double f[3], s[3];
        locateWithSlopes(rgb, lo, f, s);
        const Vec3* base = cellAt(lo);
        cornerSlopes(base, f, s, j);
        return weighted(base, f);
    }

private:
    // gridCell, without a shaper with the axis's sizes converted once.
    [[gnu::always_inline]] void locate(int a, double d, int& lo, double& f) const
    {
        if (shaped_) {
            gridCell(size_[a], measured_.shaper(a), d, lo, f);
            return;
        }
        const double p = std::clamp(std::isnan(d) ? 0.0 : d, 0.0, 1.0) * last_[a];
        lo = std::min(int(p), size_[a] - 2);
        f = p - lo;
    }

    double slope(int a, double d, int lo) const
    {
        return shaped_ ? gridCellSlope(size_[a], measured_.shaper(a), d, lo) : last_[a];
    }

    [[gnu::always_inline]] void locateWithSlopes(const Vec3& rgb, int lo[3], double f[3], double s[3]) const
    {
        for (int a = 0; a < 3; ++a) {
            locate(a, rgb[size_t(a)], lo[a], f[a]);
            s[a] = slope(a, rgb[size_t(a)], lo[a]);
        }
    }

    const Vec3* cellAt(const int lo[3]) const
    {
        return nodes_ + size_t(lo[0]) * stride_[0] + size_t(lo[1]) * stride_[1] + size_t(lo[2]);
    }

    // The trilinear value in the cell whose lowest corner is base.
    [[gnu::always_inline]] Vec3 weighted(const Vec3* base, const double f[3]) const
    {
        // The weights of the eight corners, red bit high, as MeasuredGrid forms them: (r * g) * b.
        const double g0 = 1 - f[0], g1 = 1 - f[1], g2 = 1 - f[2];
        const double rg0 = g0 * g1, rg1 = g0 * f[1], rg2 = f[0] * g1, rg3 = f[0] * f[1];
        const double w[8] = {rg0 * g2, rg0 * f[2], rg1 * g2, rg1 * f[2], rg2 * g2, rg2 * f[2], rg3 * g2, rg3 * f[2]};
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

    [[gnu::always_inline]] void cornerSlopes(const Vec3* base, const double f[3], const double s[3], double j[9]) const
    {
        const Vec3* v[8];
        for (int c = 0; c < 8; ++c)
            v[c] = base + corner_[c];
        cellSlopes(v, f, s, j);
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
