// The look-up of a grid whose nodes form no lattice: buckets of the input space listing what can answer there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lut3d/CIEColour.h"
#include "lut3d/HugePageAllocator.h"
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
    // A bucket's list in 8 bytes, so that most look-ups wait on memory once before the cells: the cells of a
    // block of two a side that holds the bucket's home (from it, on each axis one back or none), each with its
    // tetrahedra (none where it has no entry) in the scan's order. A list that needs the nearest cell or has a
    // cell outside such a block goes in the long lists: then the slot holds kLong and where.
    static constexpr std::uint64_t kLong = std::uint64_t{1} << 63;

    CellBuckets() = default;

    // The buckets at share buckets a cell along each axis; null, with tooManyEntries set where the lists outgrow
    // the limit.
    static std::shared_ptr<const CellBuckets> buildWith(const C3D& grid, int share, bool& tooManyEntries);

    void prefetchNodes(const double* base, std::uint32_t corner) const;
    void prefetch(const double* base, std::uint32_t corner, unsigned mask) const;
    Answer longList(CIEColour& out, const double (&q)[3], const std::uint32_t* list, const double* base) const;
    NearestCell::Cell nearest(const std::uint32_t* word, const double (&q)[3], const double* base) const;
    bool reaches(std::uint32_t corner, const NearestCell::Cell& cell) const;
    bool test(CIEColour& out, const double (&q)[3], std::uint32_t corner, unsigned mask, const double* base) const;

    int nodes_[3] = {0, 0, 0};
    int counts_[3] = {0, 0, 0}; // buckets per axis
    double origin_[3] = {0.0, 0.0, 0.0};
    double scale_[3] = {0.0, 0.0, 0.0};   // buckets per unit
    std::ptrdiff_t cornerOffset_[8] = {}; // doubles from a cell's corner node to its corner xyz
    // Per axis and bucket along it, the node steps to the cell that most likely holds its inputs: their sum is a
    // bucket's home cell, known from the input alone, so that its nodes are fetched while the bucket's slot is.
    std::vector<std::uint32_t> home_[3];
    // The nodes (modulo 2^32) from the home's corner node to a block's, by the slot's back steps, and from a
    // block's to its cells'.
    std::uint32_t blockStep_[8] = {};
    std::uint32_t cellStep_[8] = {};
    // Read at random, tens of megabytes on large grids.
    std::vector<std::uint64_t, HugePageAllocator<std::uint64_t>> slots_;
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> long_;
    std::vector<Faces> planes_; // per corner node number, its cell's five tetrahedra; empty on large grids
};

} // namespace lut3d
