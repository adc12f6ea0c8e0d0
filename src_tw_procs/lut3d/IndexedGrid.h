// A snapshot of a 3D-LUT grid with a search tree over its unit cells, for many look-ups on one table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "lut3d/C3D.h"
#include "lut3d/CIEColour.h"
#include "lut3d/CellBuckets.h"
#include "lut3d/CellTree.h"
#include "lut3d/LatticeIndex.h"
#include "lut3d/NearestCell.h"

namespace lut3d {

// Answers exactly what f1 and Apply3DLUT answer on the grid as it was when the snapshot was taken, bit for bit,
// tie rule included; later changes to the grid do not reach it. The tree prunes groups of cells whose corners
// cannot come as near as the best cell found so far; inputs or grids with values the pruning cannot bound
// (NaN, infinite or huge) fall back to the plain scan. The 27-cell search runs on face planes formed once per
// cell, with the same arithmetic as the inside test and the weights. A grid on a lattice of levels is looked up
// by index arithmetic instead, any other through the grid's buckets where it has them.
class IndexedGrid {
public:
    explicit IndexedGrid(const C3D& grid);
    // Takes the grid over instead of copying it.
    explicit IndexedGrid(C3D&& grid);

    // NearestCell::find over the unit cells.
    NearestCell::Cell nearest(const CIEColour& in) const;

    bool f1(CIEColour& out, const CIEColour& in) const;
    uint32_t Apply3DLUT(double r, double g, double b, double& outR, double& outG, double& outB) const;

    const C3D& grid() const { return grid_; }

private:
    void index();
    // The four face planes of one tetrahedron of a cell, as the inside test forms them (face n opposite vertex
    // n, oriented towards it); flat when a face has no normal.
    struct Tetrahedron {
        double plane[4][4];
        bool flat;
    };

    void buildTetrahedra();
    bool lookUpInCell(CIEColour& out, const CIEColour& in, int a, int b, int c) const;

    C3D grid_;
    const LatticeIndex* lattice_ = nullptr; // owned by grid_
    const CellBuckets* buckets_ = nullptr;  // owned by grid_
    int cells_[3] = {0, 0, 0};
    bool bounded_ = false;
    std::unique_ptr<CellTree> tree_;
    std::vector<Tetrahedron> tetrahedra_; // five a cell, cells in scan order
};

} // namespace lut3d
