/*
 * Holds the indexed grid to the results of the plain search. The first two tests send many inputs
 * through expectSameAsScan, which runs both ways on one grid and demands the same cell, the same
 * success flag and the same output bits. The random grids range from regular to folded ones, and a
 * second set holds values such as NaN and infinity. The last test changes the source grid after
 * indexing and compares with a copy taken before.
 */
#include "lut3d/IndexedGrid.h"

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GridBuilders.h"
#include "lut3d/ColourTransforms.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using lut3d::C3D;
using lut3d::CIEColour;
using lut3d::IndexedGrid;
using lut3d::NearestCell;
using lut3d_test::colour;
using lut3d_test::evenLevels;
using lut3d_test::lattice;
using lut3d_test::sameBits;

// The snapshot against the plain scan and f1 on the same grid: the same cell, the same bits.
void expectSameAsScan(C3D& grid, const CIEColour& in, const IndexedGrid& indexed)
{
    const NearestCell::Cell scanned = NearestCell::find(grid, NearestCell::Step{1, 1, 1}, in);
    const NearestCell::Cell fast = indexed.nearest(in);
    EXPECT_EQ(fast.a, scanned.a) << in.R << ", " << in.G << ", " << in.B;
    EXPECT_EQ(fast.b, scanned.b) << in.R << ", " << in.G << ", " << in.B;
    EXPECT_EQ(fast.c, scanned.c) << in.R << ", " << in.G << ", " << in.B;
    // Both outputs start from the same marks, so they still agree when neither look-up writes, and
    // differ when just one does.
    CIEColour plain = colour(-1, -2, -3), viaIndex = colour(-1, -2, -3);
    const bool plainFound = lut3d::f1(plain, in, grid);
    EXPECT_EQ(indexed.f1(viaIndex, in), plainFound);
    EXPECT_TRUE(sameBits(plain.R, viaIndex.R) && sameBits(plain.G, viaIndex.G) && sameBits(plain.B, viaIndex.B))
        << plain.R << " " << viaIndex.R;
}

TEST(IndexedGridTest, GivesThePlainScansCellAndBitsOnRandomGrids)
{
    // One seeded generator feeds the shifts, the node outputs and the inputs in turn, so adding or
    // moving a kind changes the numbers that later kinds receive.
    std::mt19937 rng(77);
    struct Kind {
        std::string what;
        C3D grid;
        double low, high; // where the inputs are drawn
        bool onLattice;   // inputs on the quarter lattice: many ties
    };
    std::vector<Kind> kinds;
    kinds.push_back({"regular 9",
                     lattice(evenLevels(9, 65535), evenLevels(9, 65535), evenLevels(9, 65535), lut3d_test::identityOut),
                     -2000, 67535, false});
    kinds.push_back({"uneven levels",
                     lattice({0, 10, 11, 500, 2000, 2001}, {0, 3000}, {5, 6, 7, 8, 4000}, lut3d_test::identityOut),
                     -100, 4100, false});
    {
        C3D g = lattice(evenLevels(12, 1100), evenLevels(12, 1100), evenLevels(12, 1100), lut3d_test::identityOut);
        // Levels are 100 apart and move by at most 40, so neighbours stay at least 20 apart and
        // keep their order.
        lut3d_test::perturbIn(g, 40.0, rng);
        kinds.push_back({"perturbed 12", g, -50, 1150, false});
    }
    {
        // "in" drawn anywhere: cells overlap and fold.
        C3D g = lattice(evenLevels(6, 1), evenLevels(5, 1), evenLevels(7, 1), lut3d_test::identityOut);
        // Here the shift of up to 3 is far larger than the spacing of at most 0.25, so
        // neighbouring nodes can change places.
        lut3d_test::perturbIn(g, 3.0, rng);
        kinds.push_back({"scrambled", g, -3, 4, false});
    }
    kinds.push_back({"integer lattice with ties",
                     lattice(evenLevels(5, 4), evenLevels(5, 4), evenLevels(5, 4), lut3d_test::identityOut), -1, 5,
                     true});
    kinds.push_back({"one cell", lattice({0, 1}, {0, 1}, {0, 1}, lut3d_test::identityOut), -1, 2, true});
    for (Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Random outputs replace the identity, under which two different cells could return nearly
        // the same colour and hide a wrong choice.
        lut3d_test::randomiseOut(kind.grid, rng);
        // The index must be built after the outputs are drawn, since it keeps the values it saw.
        const IndexedGrid indexed(kind.grid);
        std::uniform_real_distribution<double> any(kind.low, kind.high);
        // Dividing whole numbers by 4 gives exact doubles, so equal sums tie exactly. On the
        // integer lattice a red of 2 is equally far from the cells 1 to 2 and 2 to 3, and the
        // index must pick the earlier one as the scan does.
        std::uniform_int_distribution<int> quarter(static_cast<int>(kind.low * 4), static_cast<int>(kind.high * 4));
        for (int n = 0; n < 400; ++n) {
            const CIEColour in = kind.onLattice ? colour(quarter(rng) / 4.0, quarter(rng) / 4.0, quarter(rng) / 4.0)
                                                : colour(any(rng), any(rng), any(rng));
            expectSameAsScan(kind.grid, in, indexed);
        }
        // Every node's own "in".
        int nR, nG, nB;
        kind.grid.getsize(nR, nG, nB);
        // Red advances by two and blue by three to keep the number of scans down: the grid with 9
        // levels contributes 5 * 9 * 3 = 135 inputs. An input on an inner node touches eight cells
        // at once.
        for (int i = 0; i < nR; i += 2) {
            for (int j = 0; j < nG; ++j) {
                for (int k = 0; k < nB; k += 3) {
                    expectSameAsScan(kind.grid,
                                     colour(kind.grid.Rin(i, j, k), kind.grid.Gin(i, j, k), kind.grid.Bin(i, j, k)),
                                     indexed);
                }
            }
        }
    }
}

TEST(IndexedGridTest, ValuesThePruningCannotBoundFallBackToTheScan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    C3D base = lattice(evenLevels(4, 30), evenLevels(4, 30), evenLevels(4, 30), lut3d_test::identityOut);
    C3D withNaN(base);
    // This node is a corner of the first cell only, so the scan starts from a NaN sum that the
    // next number has to replace.
    withNaN.Rin(0, 0, 0) = nan;
    C3D withHuge(base);
    withHuge.Gin(3, 1, 2) = 1e200;
    C3D withInf(base);
    withInf.Bin(1, 1, 1) = -inf;
    C3D empty;
    // With one red level there is no cell, so as with the empty grid the search returns (0, 0, 0).
    C3D single = lattice({0}, {0, 1}, {0, 1}, lut3d_test::identityOut);
    for (C3D* grid : {&base, &withNaN, &withHuge, &withInf, &empty, &single}) {
        const IndexedGrid indexed(*grid);
        // A NaN input makes all sums NaN. At 1e300 the differences between nodes vanish in
        // rounding, so the cells of the base grid tie and the first one wins.
        for (const CIEColour& in : {colour(nan, 1, 1), colour(1e300, 5, 5), colour(-inf, 5, 5), colour(12, 13, 14),
                                    colour(0, 0, 0), colour(31, -1, 15)}) {
            expectSameAsScan(*grid, in, indexed);
        }
    }
}

TEST(IndexedGridTest, IsASnapshotOfTheGrid)
{
    C3D grid = lattice(evenLevels(5, 100), evenLevels(5, 100), evenLevels(5, 100), lut3d_test::identityOut);
    C3D before(grid);
    const IndexedGrid indexed(grid);
    // Node (2, 2, 2) stands at (50, 50, 50), the very colour looked up below, so an index that
    // still read the grid would return 12345 for red or miss the node after the resize.
    grid.Rout(2, 2, 2) = 12345.0;
    grid.resize(2, 2, 2);
    double r = -1, g = -1, b = -1;
    EXPECT_CODE(vora::kErrorSuccess, indexed.Apply3DLUT(50, 50, 50, r, g, b));
    double er, eg, eb;
    EXPECT_CODE(vora::kErrorSuccess, lut3d::Apply3DLUT(50.0, 50.0, 50.0, before, er, eg, eb));
    EXPECT_TRUE(sameBits(r, er) && sameBits(g, eg) && sameBits(b, eb));
    r = 7;
    // Red 150 lies beyond the top level of 100, so the look-up fails and r must keep its 7.
    EXPECT_CODE(vora::kErrorGeneral, indexed.Apply3DLUT(150, 50, 50, r, g, b));
    EXPECT_EQ(r, 7.0);
}

} // namespace
