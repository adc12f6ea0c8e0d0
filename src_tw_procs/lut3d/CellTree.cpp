/*
 * Finds the cell of a grid that costs least for an input colour without costing every cell.
 * Construction halves the block of cells recursively into groups and merges each group's value box
 * and least spread from its children upwards. A query descends from group 0, nearest child first,
 * carrying the best cost, number and cell through the recursion, and stops where the bounds rule
 * out the rest. Leaf costs are read from the grid passed in, so a query needs the same grid values
 * the tree was built on.
 */
#include "lut3d/CellTree.h"

#include <algorithm>
#include <cmath>

#include "lut3d/C3D.h"

namespace lut3d {

namespace {
// Rounding of a cost or a bound stays far below this relative share.
constexpr double kMargin = 1e-12;
} // namespace

CellTree::CellTree(const C3D& grid)
{
    int n[3];
    grid.getsize(n[0], n[1], n[2]);
    for (int axis = 0; axis < 3; ++axis) {
        cells_[axis] = n[axis] - 1;
    }
    const std::size_t cells = static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2];
    median_.resize(cells * 3);
    groups_.reserve(cells / 4 + 16);
    // The root must exist before build, which writes to groups_[self] and appends only children.
    groups_.emplace_back();
    const int lo[3] = {0, 0, 0};
    const int hi[3] = {cells_[0] - 1, cells_[1] - 1, cells_[2] - 1};
    build(grid, 0, lo, hi);
}

// Fills the existing slot self for the inclusive cell range lo to hi, recursing until no axis
// spans more than two cells, so a leaf holds at most eight.
void CellTree::build(const C3D& grid, int self, const int (&lo)[3], const int (&hi)[3])
{
    Group g;
    for (int axis = 0; axis < 3; ++axis) {
        g.lo[axis] = lo[axis];
        g.hi[axis] = hi[axis];
        // An inverted box and infinite minimum let the first cell or child merged replace them.
        g.boxLo[axis] = HUGE_VAL;
        g.boxHi[axis] = -HUGE_VAL;
        g.spread[axis] = HUGE_VAL;
    }
    const bool leaf = hi[0] - lo[0] < 2 && hi[1] - lo[1] < 2 && hi[2] - lo[2] < 2;
    if (leaf) {
        for (int a = lo[0]; a <= hi[0]; ++a) {
            for (int b = lo[1]; b <= hi[1]; ++b) {
                for (int c = lo[2]; c <= hi[2]; ++c) {
                    for (int axis = 0; axis < 3; ++axis) {
                        double v[8];
                        for (int corner = 0; corner < 8; ++corner) {
                            // Bit 2 of corner steps along the first axis, bit 0 along the last:
                            // corner 5 is node (a+1, b, c+1).
                            v[corner] =
                                grid.node(a + ((corner >> 2) & 1), b + ((corner >> 1) & 1), c + (corner & 1))[axis];
                        }
                        std::sort(v, v + 8);
                        // The least sum of absolute differences any single value can have to the
                        // eight, reached between v[3] and v[4]. Four corners at 0 and four at 1
                        // give 4.
                        const double spread = (v[7] - v[0]) + (v[6] - v[1]) + (v[5] - v[2]) + (v[4] - v[3]);
                        median_[cellNumber(a, b, c) * 3 + axis] = v[3];
                        g.boxLo[axis] = std::min(g.boxLo[axis], v[0]);
                        g.boxHi[axis] = std::max(g.boxHi[axis], v[7]);
                        g.spread[axis] = std::min(g.spread[axis], spread);
                    }
                }
            }
        }
        groups_[self] = g;
        return;
    }
    // Up to eight children, halving every axis wider than two cells.
    int ranges[3][2][2];
    int parts[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (hi[axis] - lo[axis] < 2) {
            parts[axis] = 1;
            ranges[axis][0][0] = lo[axis];
            ranges[axis][0][1] = hi[axis];
        } else {
            // The lower half takes the odd cell: 0 to 4 becomes 0 to 2 and 3 to 4.
            const int mid = lo[axis] + (hi[axis] - lo[axis]) / 2;
            parts[axis] = 2;
            ranges[axis][0][0] = lo[axis];
            ranges[axis][0][1] = mid;
            ranges[axis][1][0] = mid + 1;
            ranges[axis][1][1] = hi[axis];
        }
    }
    g.firstChild = static_cast<int>(groups_.size());
    g.children = parts[0] * parts[1] * parts[2];
    // Siblings are reserved together before any recursion, so firstChild and children are enough
    // to address them. This may move the array, hence the work on the local g until now.
    groups_.resize(groups_.size() + static_cast<std::size_t>(g.children));
    groups_[self] = g;
    int child = g.firstChild;
    for (int x = 0; x < parts[0]; ++x) {
        for (int y = 0; y < parts[1]; ++y) {
            for (int z = 0; z < parts[2]; ++z, ++child) {
                const int clo[3] = {ranges[0][x][0], ranges[1][y][0], ranges[2][z][0]};
                const int chi[3] = {ranges[0][x][1], ranges[1][y][1], ranges[2][z][1]};
                build(grid, child, clo, chi);
            }
        }
    }
    // Taken only now, as the recursion above can reallocate groups_ and would leave an earlier
    // reference dangling.
    Group& parent = groups_[self];
    for (int c = parent.firstChild; c < parent.firstChild + parent.children; ++c) {
        for (int axis = 0; axis < 3; ++axis) {
            parent.boxLo[axis] = std::min(parent.boxLo[axis], groups_[c].boxLo[axis]);
            parent.boxHi[axis] = std::max(parent.boxHi[axis], groups_[c].boxHi[axis]);
            // The minimum, not a sum, so that the figure holds for each cell below.
            parent.spread[axis] = std::min(parent.spread[axis], groups_[c].spread[axis]);
        }
    }
}

void CellTree::search(const C3D& grid, int index, const CIEColour& in, double& bestCost, long& bestIndex,
                      NearestCell::Cell& best) const
{
    const Group& g = groups_[index];
    if (g.children == 0) {
        for (int a = g.lo[0]; a <= g.hi[0]; ++a) {
            for (int b = g.lo[1]; b <= g.hi[1]; ++b) {
                for (int c = g.lo[2]; c <= g.hi[2]; ++c) {
                    const NearestCell::Cell cell{a, b, c};
                    const double v = NearestCell::cost(grid, NearestCell::Step{1, 1, 1}, cell, in);
                    const long order = static_cast<long>(cellNumber(a, b, c));
                    // The scan's rule: the least cost, the first in scan order among equals.
                    if (v < bestCost || (v == bestCost && order < bestIndex)) {
                        bestCost = v;
                        bestIndex = order;
                        best = cell;
                    }
                }
            }
        }
        return;
    }
    // Children nearest first, so that the best cost falls early and prunes the rest.
    const double q[3] = {in.R, in.G, in.B};
    int order[8];
    double bounds[8];
    const int count = g.children;
    for (int c = 0; c < count; ++c) {
        bounds[c] = lowerBound(groups_[g.firstChild + c], q, q);
        // Insertion sort of child numbers by rising bound; equal bounds keep child order.
        int at = c;
        for (; at > 0 && bounds[order[at - 1]] > bounds[c]; --at) {
            order[at] = order[at - 1];
        }
        order[at] = c;
    }
    for (int c = 0; c < count; ++c) {
        // A group is passed over only when each of its cells must cost strictly more than the best.
        if (bounds[order[c]] > bestCost * (1.0 + kMargin)) {
            break;
        }
        search(grid, g.firstChild + order[c], in, bestCost, bestIndex, best);
    }
}

NearestCell::Cell CellTree::nearest(const C3D& grid, const CIEColour& in) const
{
    // The first finite cost always wins; if none is below infinity, cell (0, 0, 0) is returned.
    double bestCost = HUGE_VAL;
    long bestIndex = -1;
    NearestCell::Cell best{0, 0, 0};
    search(grid, 0, in, bestCost, bestIndex, best);
    return best;
}

} // namespace lut3d
