// XYZ measured on a patch grid, taken relative to its white and adapted to D50 (or kept as measured),
// with trilinear look-up.
#pragma once

#include <array>
#include <vector>

#include "PatchGrid.h"
#include "ToneCurve.h"
#include "huecalc/ColourRecords.h"

namespace vemu {

using Vec3 = std::array<double, 3>;

class MeasuredGrid {
public:
    enum class Scale { Pcs, Absolute };

    // Throws VemuException (bad argument) when count does not match the grid, a value is not
    // finite or, for the PCS scale, the white (the last patch) has no luminance or a value taken
    // relative to it is beyond the double range. Every node is finite.
    MeasuredGrid(const PatchGrid& grid, const XYZColour* measured, int count, Scale scale = Scale::Pcs);

    // Throws VemuException (bad argument) unless measured holds expected finite values and count is expected.
    static void requireFinite(const XYZColour* measured, int count, size_t expected);

    const PatchGrid& grid() const { return grid_; }
    // PCS XYZ (D50 white = 0.9642, 1, 0.8249), or the measurement, at a grid node.
    const Vec3& node(int r, int g, int b) const { return pcs_[grid_.index(r, g, b)]; }
    // Every node, in the grid's patch order, and behind the last a spare one of zeros, so that a sampler may take
    // any node's three values as four (the fourth unused).
    const Vec3* nodes() const { return pcs_.data(); }
    // XYZ at device RGB 0..1, trilinear between the nodes.
    Vec3 sample(const Vec3& rgb) const;
    // The derivatives of sample() at rgb inside the cell sample() uses there, j row by row (X, Y, Z), column by
    // column (R, G, B).
    void slopes(const Vec3& rgb, double j[9]) const;
    // sample(rgb), with slopes(rgb, j) into j.
    Vec3 sampleWithSlopes(const Vec3& rgb, double j[9]) const
    {
        slopes(rgb, j);
        return sample(rgb);
    }

    // With the channels' tone curves, the weights inside a cell follow each channel's light output
    // rather than its drive, which is how an additive display mixes.
    void shapeBy(const std::array<ToneCurve, 3>& curves);
    // Where drive d (0..1) of an axis lies on the grid, 0..1: its cell and its place inside the cell, the
    // place following the channel's light output when tone curves are given (without them, d itself).
    // sample() is trilinear in these positions; it never falls as d rises.
    double position(int axis, double d) const;
    bool shapedByTone() const { return !shaper_[0].empty(); }
    // An axis's tone table (light output at evenly spaced drives), empty without tone curves.
    const std::vector<double>& shaper(int axis) const { return shaper_[size_t(axis)]; }

private:
    static constexpr int kShaperEntries = 4097;
    // The cell below drive d of an axis and the weight of its upper node.
    void cell(int axis, double d, int& lo, double& f) const;

    PatchGrid grid_;
    std::vector<Vec3> pcs_;                     // the nodes and the spare
    std::array<std::vector<double>, 3> shaper_; // empty without tone curves
};

} // namespace vemu
