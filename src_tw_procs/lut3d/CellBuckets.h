// The look-up of a grid whose nodes form no lattice: buckets of the input space listing what can answer there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lut3d/CIEColour.h"

namespace lut3d {

class C3D;

// Answers exactly what f1 answers, bit for bit. Each bucket of a box around the grid's "in" values lists, in the
// scan's order, the cells with the tetrahedra whose inside test may pass somewhere in the bucket once rounded
// (every other one surely fails there), and, where it decides which of them the scan reaches, the cells whose
// corner-distance sum may be least there. A look-up tests only those, with the plain test's formulas and order.
class CellBuckets {
public:
    enum class Answer { Found, NotFound, Unbounded };

    // Null when the grid has fewer than two nodes on an axis, "in" values that are not finite or too large for
    // the rounding bounds, no extent on an axis, or more tetrahedra of doubtful shape or bucket entries than
    // the limits allow.
    static std::shared_ptr<const CellBuckets> build(const C3D& grid);

    // f1 on grid, the grid the buckets were built on; Unbounded (out untouched) for inputs outside the buckets:
    // the caller runs the plain scan.
    Answer f1(CIEColour& out, const CIEColour& in, const C3D& grid) const;

    // The memory the buckets hold.
    std::size_t bytes() const;

private:
    // A tetrahedron's four face planes as the inside test forms them.
    struct Faces {
        double planes[4][4];
    };

    CellBuckets() = default;

    bool nearest(const std::uint32_t* from, const std::uint32_t* end, const double (&q)[3], const double* base,
                 int (&cell)[3]) const;
    bool reaches(std::uint32_t corner, const int (&cell)[3]) const;

    int nodes_[3] = {0, 0, 0};
    int counts_[3] = {0, 0, 0}; // buckets per axis
    double origin_[3] = {0.0, 0.0, 0.0};
    double scale_[3] = {0.0, 0.0, 0.0};   // buckets per unit
    std::ptrdiff_t cornerOffset_[8] = {}; // doubles from a cell's corner node to its corner xyz
    std::vector<std::uint32_t> start_;    // per bucket, and one past the last
    std::vector<std::uint32_t> entries_;
    std::vector<Faces> planes_; // per corner node number, its cell's five tetrahedra; empty on large grids
};

} // namespace lut3d
