// A measured grid sampled (and its slopes taken) as MeasuredGrid does, to the last bit, at a fraction of its cost:
// the inverse table samples the grid several times for each of its nodes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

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
        Lanes c[8];
        corners(lo, c);
        return weighted(c, f);
    }

    // Equal bit for bit to measured().slopes(rgb, j).
    void slopes(const Vec3& rgb, double j[9]) const { (void)sampleWithSlopes(rgb, j); }

    // sample(rgb), with slopes(rgb, j) into j, from one look-up of the cell: the same bits as the two.
    [[gnu::always_inline]] Vec3 sampleWithSlopes(const Vec3& rgb, double j[9]) const
    {
        int lo[3];
        double f[3], s[3];
        locateWithSlopes(rgb, lo, f, s);
        Lanes c[8];
        corners(lo, c);
        cornerSlopes(c, f, s, j);
        return weighted(c, f);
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
        if (!shaped_) {
            // The three axes at once, a lane each, every lane as locate takes its axis (the fourth unused).
            using Cells = int __attribute__((vector_size(16)));
            const Lanes zero = {0.0, 0.0, 0.0, 0.0}, one = {1.0, 1.0, 1.0, 1.0};
            Lanes last;
            std::memcpy(&last, last_, sizeof last);
            Cells top;
            std::memcpy(&top, top_, sizeof top);
            Lanes d = {rgb[0], rgb[1], rgb[2], 0.0};
            d = d == d ? d : zero; // not a number: 0
            d = d < zero ? zero : d;
            d = one < d ? one : d; // std::clamp(d, 0, 1)
            const Lanes p = d * last;
            Cells cell = __builtin_convertvector(p, Cells);
            cell = cell < top ? cell : top; // std::min(int(p), size - 2)
            const Lanes inCell = p - __builtin_convertvector(cell, Lanes);
            for (int a = 0; a < 3; ++a) {
                lo[a] = cell[a];
                f[a] = inCell[a];
                s[a] = last_[a];
            }
            return;
        }
        for (int a = 0; a < 3; ++a) {
            locate(a, rgb[size_t(a)], lo[a], f[a]);
            s[a] = slope(a, rgb[size_t(a)], lo[a]);
        }
    }

    // A node's X, Y and Z moved and summed as one vector: each lane takes the very operations of the
    // plain sums, in their order, so the bits are the same. Compiled for wider registers (the search's AVX2 build),
    // a node is one register and a cell's work about a third of the plain one's.
    using Lanes = double __attribute__((vector_size(32)));

    // A node's three values and, in the last lane, the next one's first (the grid keeps a spare node behind its
    // last for this); nothing reads that lane. Into l rather than returned: a 32-byte vector returned by value would
    // change the default build's ABI.
    [[gnu::always_inline]] static void load(const Vec3& n, Lanes& l) { std::memcpy(&l, n.data(), sizeof l); }

    // The eight corners of the cell whose lowest corner is at lo, red bit high.
    [[gnu::always_inline]] void corners(const int lo[3], Lanes c[8]) const
    {
        const Vec3* const base = nodes_ + size_t(lo[0]) * stride_[0] + size_t(lo[1]) * stride_[1] + size_t(lo[2]);
        const Vec3* const redUp = base + stride_[0];
        const size_t green = stride_[1];
        load(base[0], c[0]);
        load(base[1], c[1]);
        load(base[green], c[2]);
        load(base[green + 1], c[3]);
        load(redUp[0], c[4]);
        load(redUp[1], c[5]);
        load(redUp[green], c[6]);
        load(redUp[green + 1], c[7]);
    }

    // The trilinear value in the cell, with the weights MeasuredGrid forms: (r * g) * b. MeasuredGrid skips a
    // corner of weight 0; its nodes are finite, so that term is a zero, and adding a zero to a sum that starts at
    // +0 changes no bit: every corner is added here, in the same order.
    [[gnu::always_inline]] static Vec3 weighted(const Lanes c[8], const double f[3])
    {
        const double g0 = 1 - f[0], g1 = 1 - f[1], g2 = 1 - f[2];
        const double rg0 = g0 * g1, rg1 = g0 * f[1], rg2 = f[0] * g1, rg3 = f[0] * f[1];
        const double w[8] = {rg0 * g2, rg0 * f[2], rg1 * g2, rg1 * f[2], rg2 * g2, rg2 * f[2], rg3 * g2, rg3 * f[2]};
        Lanes sum = {0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k < 8; ++k)
            sum += w[k] * c[k];
        return {sum[0], sum[1], sum[2]};
    }

    // cellSlopes on the cell's corners: each axis's rise along its four edges, weighted by the other two axes.
    [[gnu::always_inline]] static void cornerSlopes(const Lanes c[8], const double f[3], const double s[3], double j[9])
    {
        const double g0 = 1 - f[0], g1 = 1 - f[1], g2 = 1 - f[2];
        const Lanes red = s[0] * (g1 * g2 * (c[4] - c[0]) + g1 * f[2] * (c[5] - c[1]) + f[1] * g2 * (c[6] - c[2]) +
                                  f[1] * f[2] * (c[7] - c[3]));
        const Lanes green = s[1] * (g0 * g2 * (c[2] - c[0]) + g0 * f[2] * (c[3] - c[1]) + f[0] * g2 * (c[6] - c[4]) +
                                    f[0] * f[2] * (c[7] - c[5]));
        const Lanes blue = s[2] * (g0 * g1 * (c[1] - c[0]) + g0 * f[1] * (c[3] - c[2]) + f[0] * g1 * (c[5] - c[4]) +
                                   f[0] * f[1] * (c[7] - c[6]));
        for (int r = 0; r < 3; ++r) {
            j[r * 3 + 0] = red[r];
            j[r * 3 + 1] = green[r];
            j[r * 3 + 2] = blue[r];
        }
    }

    const MeasuredGrid& measured_;
    const Vec3* nodes_;
    int size_[3];
    double last_[4];   // size - 1, the position of an axis's last node (and a 0 for a fourth lane)
    int top_[4];       // size - 2, the lower node of an axis's last cell (and a 0)
    size_t stride_[2]; // nodes from one red step, one green step, to the next
    bool shaped_;
};

} // namespace vemu
