#include "lut3d/IndexedGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lut3d/ColourTransforms.h"
#include "lut3d/LatticeIndex.h"
#include "lut3d/SolidGeometry.h"
#include "vora/ErrorCode.h"

namespace lut3d {

namespace {

// Values up to this size keep every difference and sum of a cost finite, so the pruning bounds hold.
constexpr double kBounded = 1e150;
// Rounding of a cost or a bound stays far below this relative share.
constexpr double kMargin = 1e-12;

bool bounded(double v) { return std::fabs(v) <= kBounded; }

const NearestCell::Step kUnit{1, 1, 1};

// The five tetrahedra of a cell as corner offsets xyz (R, G, B), vertices in weight order.
constexpr int kTetrahedra[5][4] = {
    {0b000, 0b001, 0b010, 0b100}, {0b001, 0b010, 0b011, 0b111}, {0b001, 0b010, 0b100, 0b111},
    {0b001, 0b100, 0b101, 0b111}, {0b010, 0b100, 0b110, 0b111},
};

// Face n of a tetrahedron: three vertices, then the reference vertex, as the inside test takes them.
constexpr int kFaces[4][4] = {{1, 2, 3, 0}, {2, 3, 0, 1}, {3, 0, 1, 2}, {0, 1, 2, 3}};

const double* corner(const C3D& grid, int a, int b, int c, int xyz)
{
    return grid.node(a + ((xyz >> 2) & 1), b + ((xyz >> 1) & 1), c + (xyz & 1));
}

} // namespace

IndexedGrid::IndexedGrid(const C3D& grid) : grid_(grid) { index(); }

IndexedGrid::IndexedGrid(C3D&& grid) : grid_(std::move(grid)) { index(); }

void IndexedGrid::index()
{
    int n[3];
    grid_.getsize(n[0], n[1], n[2]);
    bounded_ = true;
    for (int i = 0; i < n[0]; ++i) {
        for (int j = 0; j < n[1]; ++j) {
            for (int k = 0; k < n[2]; ++k) {
                const double* v = grid_.node(i, j, k);
                bounded_ = bounded_ && bounded(v[0]) && bounded(v[1]) && bounded(v[2]);
            }
        }
    }
    for (int axis = 0; axis < 3; ++axis) {
        cells_[axis] = n[axis] >= 2 ? n[axis] - 1 : 0;
    }
    // A lattice needs neither the tree nor the planes.
    lattice_ = grid_.lattice();
    if (lattice_) {
        return;
    }
    if (bounded_ && cells_[0] > 0 && cells_[1] > 0 && cells_[2] > 0) {
        groups_.reserve(static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2] / 4 + 16);
        groups_.emplace_back();
        const int lo[3] = {0, 0, 0};
        const int hi[3] = {cells_[0] - 1, cells_[1] - 1, cells_[2] - 1};
        build(0, lo, hi);
    }
    // The buckets test the tetrahedra themselves; the planes are kept only without them.
    buckets_ = grid_.buckets();
    if (!buckets_) {
        buildTetrahedra();
    }
}

void IndexedGrid::buildTetrahedra()
{
    if (cells_[0] == 0 || cells_[1] == 0 || cells_[2] == 0) {
        return;
    }
    tetrahedra_.resize(static_cast<std::size_t>(cells_[0]) * cells_[1] * cells_[2] * 5);
    std::size_t at = 0;
    for (int a = 0; a < cells_[0]; ++a) {
        for (int b = 0; b < cells_[1]; ++b) {
            for (int c = 0; c < cells_[2]; ++c) {
                for (const auto& t : kTetrahedra) {
                    spt p[4];
                    for (int v = 0; v < 4; ++v) {
                        const double* n = corner(grid_, a, b, c, t[v]);
                        p[v] = spt(n[0], n[1], n[2]);
                    }
                    Tetrahedron& tetrahedron = tetrahedra_[at++];
                    tetrahedron.flat = false;
                    for (int f = 0; f < 4; ++f) {
                        double* plane = tetrahedron.plane[f];
                        plane_equation(plane[0], plane[1], plane[2], plane[3], p[kFaces[f][0]], p[kFaces[f][1]],
                                       p[kFaces[f][2]], p[kFaces[f][3]]);
                        tetrahedron.flat = tetrahedron.flat || (plane[0] == 0.0 && plane[1] == 0.0 && plane[2] == 0.0);
                    }
                }
            }
        }
    }
}

// inside_of_trigonal_pyramid and f2 on planes formed beforehand: the same face values, the same weights.
bool IndexedGrid::lookUpInCell(CIEColour& out, const CIEColour& in, int a, int b, int c) const
{
    const Tetrahedron* five = &tetrahedra_[((static_cast<std::size_t>(a) * cells_[1] + b) * cells_[2] + c) * 5];
    for (int t = 0; t < 5; ++t) {
        const Tetrahedron& tetrahedron = five[t];
        if (tetrahedron.flat) {
            continue;
        }
        double value[4];
        bool inside = true;
        for (int f = 0; f < 4 && inside; ++f) {
            const double* p = tetrahedron.plane[f];
            value[f] = p[0] * in.R + p[1] * in.G + p[2] * in.B + p[3];
            inside = value[f] >= 0.0;
        }
        if (!inside || (value[0] == 0.0 && value[1] == 0.0 && value[2] == 0.0 && value[3] == 0.0)) {
            continue;
        }
        // volume_of_trigonal_pyramid of face f and the input: area times distance over 3, the face's normal
        // length shared by both.
        double w[4];
        for (int f = 0; f < 4; ++f) {
            const double* p = tetrahedron.plane[f];
            const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            const double area = length / 2.0;
            const double distance = std::fabs(value[f]) / length;
            w[f] = area > 0.0 && distance > 0.0 ? area * distance / 3.0 : 0.0;
        }
        CIEColour vertex[4];
        for (int v = 0; v < 4; ++v) {
            const double* n = corner(grid_, a, b, c, kTetrahedra[t][v]);
            vertex[v].R = n[3];
            vertex[v].G = n[4];
            vertex[v].B = n[5];
        }
        return f3(out, w[0], w[1], w[2], w[3], vertex[0], vertex[1], vertex[2], vertex[3]);
    }
    return false;
}

void IndexedGrid::build(int self, const int (&lo)[3], const int (&hi)[3])
{
    Group g;
    for (int axis = 0; axis < 3; ++axis) {
        g.lo[axis] = lo[axis];
        g.hi[axis] = hi[axis];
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
                            v[corner] =
                                grid_.node(a + ((corner >> 2) & 1), b + ((corner >> 1) & 1), c + (corner & 1))[axis];
                        }
                        std::sort(v, v + 8);
                        // The eight distances to any point add up to at least the spread of sorted pairs.
                        const double spread = (v[7] - v[0]) + (v[6] - v[1]) + (v[5] - v[2]) + (v[4] - v[3]);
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
    groups_.resize(groups_.size() + g.children);
    groups_[self] = g;
    int child = g.firstChild;
    for (int x = 0; x < parts[0]; ++x) {
        for (int y = 0; y < parts[1]; ++y) {
            for (int z = 0; z < parts[2]; ++z, ++child) {
                const int clo[3] = {ranges[0][x][0], ranges[1][y][0], ranges[2][z][0]};
                const int chi[3] = {ranges[0][x][1], ranges[1][y][1], ranges[2][z][1]};
                build(child, clo, chi);
            }
        }
    }
    Group& parent = groups_[self];
    for (int c = parent.firstChild; c < parent.firstChild + parent.children; ++c) {
        for (int axis = 0; axis < 3; ++axis) {
            parent.boxLo[axis] = std::min(parent.boxLo[axis], groups_[c].boxLo[axis]);
            parent.boxHi[axis] = std::max(parent.boxHi[axis], groups_[c].boxHi[axis]);
            parent.spread[axis] = std::min(parent.spread[axis], groups_[c].spread[axis]);
        }
    }
}

double IndexedGrid::lowerBound(const Group& group, const CIEColour& in) const
{
    const double q[3] = {in.R, in.G, in.B};
    double bound = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double outside = std::max(0.0, std::max(group.boxLo[axis] - q[axis], q[axis] - group.boxHi[axis]));
        bound += group.spread[axis] + 8.0 * outside;
    }
    return bound;
}

void IndexedGrid::search(int index, const CIEColour& in, double& bestCost, long& bestIndex,
                         NearestCell::Cell& best) const
{
    const Group& g = groups_[index];
    if (g.children == 0) {
        for (int a = g.lo[0]; a <= g.hi[0]; ++a) {
            for (int b = g.lo[1]; b <= g.hi[1]; ++b) {
                for (int c = g.lo[2]; c <= g.hi[2]; ++c) {
                    const NearestCell::Cell cell{a, b, c};
                    const double v = NearestCell::cost(grid_, kUnit, cell, in);
                    const long order = (static_cast<long>(a) * cells_[1] + b) * cells_[2] + c;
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
    int order[8];
    double bounds[8];
    const int count = g.children;
    for (int c = 0; c < count; ++c) {
        bounds[c] = lowerBound(groups_[g.firstChild + c], in);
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
        search(g.firstChild + order[c], in, bestCost, bestIndex, best);
    }
}

NearestCell::Cell IndexedGrid::nearest(const CIEColour& in) const
{
    if (groups_.empty() || !bounded(in.R) || !bounded(in.G) || !bounded(in.B)) {
        return NearestCell::find(grid_, kUnit, in);
    }
    double bestCost = HUGE_VAL;
    long bestIndex = -1;
    NearestCell::Cell best{0, 0, 0};
    const double rootBound = lowerBound(groups_[0], in);
    if (!(rootBound > bestCost)) {
        search(0, in, bestCost, bestIndex, best);
    }
    return best;
}

bool IndexedGrid::f1(CIEColour& out, const CIEColour& in) const
{
    if (lattice_) {
        const LatticeIndex::Answer answer = lattice_->f1(out, in, grid_);
        if (answer != LatticeIndex::Answer::Unbounded) {
            return answer == LatticeIndex::Answer::Found;
        }
        return f1Around(out, in, grid_, NearestCell::find(grid_, kUnit, in));
    }
    if (buckets_) {
        const CellBuckets::Answer answer = buckets_->f1(out, in, grid_);
        if (answer != CellBuckets::Answer::Unbounded) {
            return answer == CellBuckets::Answer::Found;
        }
        return f1Around(out, in, grid_, nearest(in));
    }
    if (tetrahedra_.empty()) {
        return false;
    }
    const NearestCell::Cell c0 = nearest(in);
    const int from[3] = {std::max(c0.a - 1, 0), std::max(c0.b - 1, 0), std::max(c0.c - 1, 0)};
    const int to[3] = {std::min(c0.a + 1, cells_[0] - 1), std::min(c0.b + 1, cells_[1] - 1),
                       std::min(c0.c + 1, cells_[2] - 1)};
    for (int a = from[0]; a <= to[0]; ++a) {
        for (int b = from[1]; b <= to[1]; ++b) {
            for (int c = from[2]; c <= to[2]; ++c) {
                if (lookUpInCell(out, in, a, b, c)) {
                    return true;
                }
            }
        }
    }
    return false;
}

uint32_t IndexedGrid::Apply3DLUT(double r, double g, double b, double& outR, double& outG, double& outB) const
{
    CIEColour in;
    in.R = r;
    in.G = g;
    in.B = b;
    CIEColour out;
    if (!f1(out, in)) {
        return vora::kErrorGeneral;
    }
    outR = out.R;
    outG = out.G;
    outB = out.B;
    return vora::kErrorSuccess;
}

} // namespace lut3d
