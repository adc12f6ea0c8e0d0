// The nearest-cell search of the tetrahedral look-up: the cell whose corners lie closest to a colour.
#pragma once

#include "lut3d/C3D.h"
#include "lut3d/CIEColour.h"

namespace lut3d {

class NearestCell {
public:
    // Node steps from a cell's corner to its far corner.
    struct Step {
        int r, g, b;
    };
    // A cell by its corner node.
    struct Cell {
        int a, b, c;
    };

    // The cell of the given step whose eight corners have the least sum of per-channel distances to in's R, G, B,
    // red index outermost: the first of equal sums wins and a NaN sum never wins (a later number replaces a
    // NaN first cell). (0, 0, 0) when the grid has no such cell or every sum is NaN.
    static Cell find(const C3D& grid, const Step& step, const CIEColour& in);

    // The sum find compares, for a cell that lies in the grid.
    static double cost(const C3D& grid, const Step& step, const Cell& cell, const CIEColour& in);
};

} // namespace lut3d
