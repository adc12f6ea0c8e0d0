// A tree over boxes of a grid's unit cells that bounds their corner-distance sums from below.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "lut3d/CIEColour.h"
#include "lut3d/NearestCell.h"

namespace lut3d {

class C3D;

// Each group holds a box of cells (corner indices, inclusive) with the box of their corners' "in" values and the
// least sorted-pair spread of any of its cells' corners per axis: the eight distances from any value to a cell's
// corners add up to at least that spread plus eight times the value's distance from the box.
class CellTree {
public:
    struct Group {
        int lo[3], hi[3];
        double boxLo[3], boxHi[3];
        double spread[3];
        int firstChild = 0, children = 0;
    };

    // The grid needs a cell on every axis; group 0 holds them all, children of up to 2 x 2 x 2 cells at the leaves.
    explicit CellTree(const C3D& grid);

    const std::vector<Group>& groups() const { return groups_; }

    // Cell (a, b, c) in the scan's order.
    std::size_t cellNumber(int a, int b, int c) const
    {
        return (static_cast<std::size_t>(a) * cells_[1] + b) * cells_[2] + c;
    }

    // Of cell (a, b, c) along axis: the fourth of its corners' sorted "in" values, where the sum of the distances
    // is least.
    double median(int a, int b, int c, int axis) const { return median_[cellNumber(a, b, c) * 3 + axis]; }

    // NearestCell::find over the unit cells of grid, the grid the tree was built on, tie rule included; in and the
    // grid's "in" values must be small enough to keep every sum and bound finite (up to about 1e150).
    NearestCell::Cell nearest(const C3D& grid, const CIEColour& in) const;

    // What no cell of the group sums to below for an input in the box [lo, hi] (a point when lo is hi).
    static double lowerBound(const Group& group, const double (&lo)[3], const double (&hi)[3])
    {
        double bound = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double outside = std::max(0.0, std::max(group.boxLo[axis] - hi[axis], lo[axis] - group.boxHi[axis]));
            bound += group.spread[axis] + 8.0 * outside;
        }
        return bound;
    }

private:
    void build(const C3D& grid, int self, const int (&lo)[3], const int (&hi)[3]);
    void search(const C3D& grid, int group, const CIEColour& in, double& bestCost, long& bestIndex,
                NearestCell::Cell& best) const;

    int cells_[3] = {0, 0, 0};
    std::vector<Group> groups_;
    std::vector<double> median_;
};

} // namespace lut3d
