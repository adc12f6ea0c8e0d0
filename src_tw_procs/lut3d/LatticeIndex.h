// The look-up of a grid whose nodes sit on a lattice of per-axis levels: the cell by index arithmetic.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "lut3d/CIEColour.h"
#include "lut3d/HugePageAllocator.h"

namespace lut3d {

class C3D;

// Answers exactly what f1 answers on such a grid, bit for bit. On a lattice of increasing levels the cells are
// boxes and the corner-distance sum is least at the cell holding the input or its neighbour, so an input clear
// of every face of its tetrahedron is held by that tetrahedron alone, and the weights need only the one
// tetrahedron; an input outside every level range by more than rounding is held by none. Anything nearer a
// face runs the plain 27-cell search around the nearest of the few cells that can win the scan.
class LatticeIndex {
public:
    enum class Answer { Found, NotFound, Unbounded };

    // Null when the grid's "in" values are not on increasing, finite per-axis levels of at least two nodes,
    // or when their spacing is too fine for the rounding margins.
    static std::shared_ptr<const LatticeIndex> detect(const C3D& grid);

    // f1 on grid, the grid the index was found on; Unbounded (out untouched) for inputs whose rounding the
    // margins do not cover (infinite or huge): the caller runs the plain scan.
    Answer f1(CIEColour& out, const CIEColour& in, const C3D& grid) const;

    // The four faces of a tetrahedron's weights as the volume formula forms them (face f opposite vertex f):
    // normals, their lengths, the areas; one array a field so the four run side by side.
    struct Faces {
        double n0[4], n1[4], n2[4];
        double length[4];
        double area[4];
    };

private:
    LatticeIndex() = default;

    // On even steps, an input inside the levels' range and clear of its tetrahedron's faces: weighed at once,
    // true; false for anything the rest of f1 must answer.
    bool weighEvenClear(CIEColour& out, const CIEColour& in) const;
    // Everything else f1 answers.
    Answer f1Rest(CIEColour& out, const CIEColour& in, const C3D& grid) const;

    struct Axis {
        std::vector<double> levels;
        std::vector<int> stepClass;  // per cell: which distinct step value its width is
        std::vector<double> steps;   // the distinct step values
        std::vector<double> inverse; // per cell: 1 / its width, for the fractions (margins, not weights)
        std::vector<int> bucket;     // first cell of each bucket of the level range
        // On even steps, per cell, tetrahedron and face: the face normal's component on this axis times the
        // level of the face's first vertex, the product the face's plane offset sums.
        std::vector<double> offsetTerms;
        double origin = 0.0;
        double bucketScale = 0.0;
        int cells = 0;
        bool even = false; // one step value: a bucket a cell
        // The cell whose lower level is the greatest at or below x (0 below the range, the last above it).
        int cellOf(double x) const;
    };

    // The tetrahedron that holds fractions u of the cell with room mu to each of its faces; false when none.
    static bool clearOfFaces(const double (&u)[3], double mu, int& tetrahedron);
    // The tetrahedron's weights and mean, the plane offsets summed from the cells' offset terms; corner is the
    // cell's corner node in out_.
    void weighEven(CIEColour& out, const CIEColour& in, const int (&cell)[3], const double* corner,
                   int tetrahedron) const;
    // The cell's corner node in out_.
    const double* cornerOut(const int (&cell)[3]) const
    {
        return &out_[(static_cast<std::size_t>(cell[0]) * strideR_ + static_cast<std::size_t>(cell[1]) * strideG_ +
                      static_cast<std::size_t>(cell[2])) *
                     3];
    }
    void weighClear(CIEColour& out, const CIEColour& in, const int (&cell)[3], int tetrahedron) const;
    bool weighIfInside(CIEColour& out, const CIEColour& in, const C3D& grid, const int (&cell)[3],
                       int tetrahedron) const;
    // The offsets of the faces' planes through their first vertices, at (x, y, z)[f].
    static void planeOffsets(const Faces& faces, const double (&x)[4], const double (&y)[4], const double (&z)[4],
                             double (&d)[4]);
    static void volumes(const Faces& faces, const double (&d)[4], const CIEColour& in, double (&w)[4]);
    static unsigned possibleTetrahedra(const double (&u)[3], double mu);
    bool boxSearch(CIEColour& out, const CIEColour& in, const C3D& grid, const int (&cell)[3], double mu,
                   double slack) const;
    const Faces* faces(const int (&cell)[3], Faces (&scratch)[5]) const;
    void formFaces(const int (&cell)[3], Faces (&into)[5]) const;

    Axis axis_[3];
    double scale_ = 0.0;   // the largest level magnitude
    double minStep_ = 0.0; // the smallest step over all axes
    double maxStep_ = 0.0; // the largest step over all axes
    double marginPerMagnitude_ = 0.0;
    double insideMargin_ = 0.0;              // the margin for any input inside the levels' range
    double bound_ = 0.0;                     // inputs up to this magnitude are covered by the margins
    std::ptrdiff_t vertexOffset_[5][4] = {}; // doubles from a cell's corner node to each tetrahedron's vertices
    std::ptrdiff_t outOffset_[5][4] = {};    // the same in out_
    std::size_t strideR_ = 0, strideG_ = 0;  // nodes from one red, one green index to the next
    // The nodes' "out" R, G, B, packed for the look-ups' loads: read at random, four pages a look-up.
    std::vector<double, HugePageAllocator<double>> out_;
    bool singleClass_ = false; // every cell has the same steps: one set of faces
    bool even_ = false;        // and cells are found by one multiplication
    // On even steps, each axis's origin, buckets per unit and cells, side by side for the look-ups' loads.
    double evenOrigin_[3] = {}, evenScale_[3] = {};
    unsigned evenCells_[3] = {};
    std::vector<Faces> classFaces_; // 5 tetrahedra per combination of step classes; empty when too many
};

} // namespace lut3d
