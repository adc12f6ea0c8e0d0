// The look-up of a grid whose nodes form no lattice: buckets of the input space listing what can answer there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lut3d/CIEColour.h"
#include "lut3d/NearestCell.h"

namespace lut3d {

class C3D;

// Answers exactly what f1 answers, bit for bit. Each bucket of a box around the grid's "in" values lists, in the
// scan's order, the cells with the tetrahedra whose inside test may pass somewhere in the bucket once rounded
// (every other one surely fails there), each marked where the cells that may be nearest there do not all reach
// it. A look-up tests only those, with the plain test's formulas and order, and finds the nearest cell only when
// it comes to a marked one.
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
    struct alignas(64) Faces {
        double planes[4][4];
    };
    // A bucket's first entries, in one cache line's quarter so that most look-ups wait on memory once before
    // the cells; a longer list goes on in the overflow.
    struct alignas(16) Slot {
        std::uint32_t entry[4];
    };

    // The mark of a slot's last word that holds where its list goes on in the overflow.
    static constexpr std::uint32_t kOverflow = 1u << 31;

    // A bucket's words in turn: the slot's, then the overflow's; 0 at the end.
    struct List {
        const std::uint32_t* at;
        const std::uint32_t* end;
        const std::uint32_t* overflow;
        std::uint32_t next()
        {
            if (at == end) {
                return 0;
            }
            std::uint32_t word = *at++;
            if (word & kOverflow) {
                at = overflow + (word & ~kOverflow);
                end = nullptr;
                word = *at++;
            }
            return word;
        }
    };

    CellBuckets() = default;

    void prefetchNodes(const double* base, std::uint32_t corner) const;
    void prefetch(const double* base, std::uint32_t entry) const;
    NearestCell::Cell nearest(List list, const double (&q)[3], const double* base) const;
    bool reaches(std::uint32_t corner, const NearestCell::Cell& cell) const;
    bool test(CIEColour& out, const double (&q)[3], std::uint32_t entry, const double* base) const;

    int nodes_[3] = {0, 0, 0};
    int counts_[3] = {0, 0, 0}; // buckets per axis
    double origin_[3] = {0.0, 0.0, 0.0};
    double scale_[3] = {0.0, 0.0, 0.0};   // buckets per unit
    std::ptrdiff_t cornerOffset_[8] = {}; // doubles from a cell's corner node to its corner xyz
    // Per axis and bucket along it, the node steps to the cell that most likely holds its inputs: their sum is a
    // bucket's home cell, known from the input alone, so that its nodes are fetched while the bucket's slot is.
    std::vector<std::uint32_t> home_[3];
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> overflow_;
    std::vector<Faces> planes_; // per corner node number, its cell's five tetrahedra; empty on large grids
};

} // namespace lut3d
