/*
 * Answers the same look-up as the free f1 with the search prepared at construction. index()
 * decides which structures the grid gets, and f1 tries lattice, buckets and stored planes in that
 * order, so its branches must match the choices made there. The structures describe grid_ as it
 * was when indexed, while "out" colours are read from its nodes during the look-up.
 */
#include "lut3d/IndexedGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "lut3d/CellTetrahedra.h"
#include "lut3d/ColourTransforms.h"
#include "lut3d/LatticeIndex.h"
#include "lut3d/SolidGeometry.h"
#include "vora/ErrorCode.h"

namespace lut3d {

namespace {

// Values up to this size keep every difference and sum of a cost finite, so the pruning bounds hold.
constexpr double kBounded = 1e150;

// NaN compares false, so it counts as out of bounds just as an infinity does.
bool bounded(double v) { return std::fabs(v) <= kBounded; }

const NearestCell::Step kUnit{1, 1, 1};

// Bits 2, 1 and 0 of xyz step along a, b and c, the numbering kTetrahedra uses: 6 is node (a + 1,
// b + 1, c).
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
                // A single oversized or NaN "in" value rules out the tree for the whole grid.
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
    // Built even when buckets follow, because f1 falls back on nearest() when they answer
    // Unbounded.
    if (bounded_ && cells_[0] > 0 && cells_[1] > 0 && cells_[2] > 0) {
        tree_ = std::make_unique<CellTree>(grid_);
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
    // Five slots per cell, filled in the order that the index arithmetic of lookUpInCell expects.
    // The cast comes first so that the product is formed in size_t, not int.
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
                        // One face with a zero normal, from corners that coincide or lie on a
                        // line, marks the whole tetrahedron; lookUpInCell would otherwise divide
                        // by a zero length.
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
    // With 4 cells on every axis, cell (1, 2, 3) is number (1 * 4 + 2) * 4 + 3 = 27, so its
    // tetrahedra start at 135.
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
            // This relies on planes that are non-negative on the inner side. A NaN input fails at
            // the first face.
            value[f] = p[0] * in.R + p[1] * in.G + p[2] * in.B + p[3];
            inside = value[f] >= 0.0;
        }
        // A negative face ends the loop with later values unset; testing !inside first keeps them
        // unread. Four zeros mean that the corners share one plane with the input, where every
        // weight would be 0.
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
            // For a value of 12 and a normal of length 4, the area is 2, the distance 3 and the
            // weight 2.
            const double distance = std::fabs(value[f]) / length;
            w[f] = area > 0.0 && distance > 0.0 ? area * distance / 3.0 : 0.0;
        }
        CIEColour vertex[4];
        for (int v = 0; v < 4; ++v) {
            // Weight f is applied to vertex f, so face f has to be the one opposite it; reordering
            // kFaces alone would pair weights with the wrong colours.
            const double* n = corner(grid_, a, b, c, kTetrahedra[t][v]);
            vertex[v].R = n[3];
            vertex[v].G = n[4];
            vertex[v].B = n[5];
        }
        return f3(out, w[0], w[1], w[2], w[3], vertex[0], vertex[1], vertex[2], vertex[3]);
    }
    return false;
}

NearestCell::Cell IndexedGrid::nearest(const CIEColour& in) const
{
    // An oversized or NaN input would break the tree's bounds, so it takes the full search.
    if (!tree_ || !bounded(in.R) || !bounded(in.G) || !bounded(in.B)) {
        return NearestCell::find(grid_, kUnit, in);
    }
    return tree_->nearest(grid_, in);
}

bool IndexedGrid::f1(CIEColour& out, const CIEColour& in) const
{
    if (lattice_) {
        const LatticeIndex::Answer answer = lattice_->f1(out, in, grid_);
        if (answer != LatticeIndex::Answer::Unbounded) {
            return answer == LatticeIndex::Answer::Found;
        }
        // index() builds no tree beside a lattice, so the full search is called directly.
        return f1Around(out, in, grid_, NearestCell::find(grid_, kUnit, in));
    }
    if (buckets_) {
        const CellBuckets::Answer answer = buckets_->f1(out, in, grid_);
        if (answer != CellBuckets::Answer::Unbounded) {
            return answer == CellBuckets::Answer::Found;
        }
        return f1Around(out, in, grid_, nearest(in));
    }
    // Empty here means a grid without cells, so nearest() is not asked for one.
    if (tetrahedra_.empty()) {
        return false;
    }
    const NearestCell::Cell c0 = nearest(in);
    // Clamped to the grid: of 8 cells, a nearest 0 gives 0 to 1 and a nearest 7 gives 6 to 7. The
    // ascending order matches the free f1, so an input enclosed twice resolves to the same cell.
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
