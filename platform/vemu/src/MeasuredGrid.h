// XYZ measured on a patch grid, taken relative to its white and adapted to D50, with trilinear look-up.
#pragma once

#include <array>
#include <vector>

#include "PatchGrid.h"
#include "huecalc/ColourRecords.h"

namespace vemu {

using Vec3 = std::array<double, 3>;

class MeasuredGrid {
public:
    // Throws VemuException (bad argument) when count does not match the grid, a value
    // is not finite or the white (the last patch) has no luminance.
    MeasuredGrid(const PatchGrid& grid, const XYZColour* measured, int count);

    const PatchGrid& grid() const { return grid_; }
    // PCS XYZ (D50 white = 0.9642, 1, 0.8249) at a grid node.
    const Vec3& node(int r, int g, int b) const { return pcs_[grid_.index(r, g, b)]; }
    // PCS XYZ at device RGB 0..1, trilinear between the nodes.
    Vec3 sample(const Vec3& rgb) const;

private:
    PatchGrid grid_;
    std::vector<Vec3> pcs_;
};

} // namespace vemu
