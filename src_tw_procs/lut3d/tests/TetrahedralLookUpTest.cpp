/*
 * Checks colour look-up in a 3D grid by tetrahedral interpolation, from one cell up to whole
 * tables. The first tests build the expected result by hand from weights and node outputs and
 * demand the same bits from the look-up; the next ones cover the choice of starting cell, the
 * grid's outer limits, grids with nothing to interpolate in and the wider searches. The last
 * compares full tables with LittleCMS. Failed look-ups are tested against preset output values,
 * which must come through untouched. The random grids use fixed seeds, so a failure repeats on the
 * same build.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "GridBuilders.h"
#include "LcmsClut.h"
#include "lut3d/ColourTransforms.h"
#include "lut3d/IndexedGrid.h"
#include "lut3d/NearestCell.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ErrorCode.h"

namespace {

using lut3d::C3D;
using lut3d::CIEColour;
using lut3d::NearestCell;
using lut3d_test::colour;
using lut3d_test::evenLevels;
using lut3d_test::lattice;

CIEColour inOf(C3D& grid, int i, int j, int k)
{
    return colour(grid.Rin(i, j, k), grid.Gin(i, j, k), grid.Bin(i, j, k));
}
CIEColour outOf(C3D& grid, int i, int j, int k)
{
    return colour(grid.Rout(i, j, k), grid.Gout(i, j, k), grid.Bout(i, j, k));
}

// A unit cell on levels 0 and 1 with random out values: interpolation differs between its tetrahedra.
C3D randomUnitCell(unsigned seed)
{
    // Only the outputs are made random; the input nodes stay on the unit cube, so the tetrahedra
    // keep their shapes.
    C3D grid = lattice({0, 1}, {0, 1}, {0, 1}, lut3d_test::identityOut);
    std::mt19937 rng(seed);
    lut3d_test::randomiseOut(grid, rng);
    return grid;
}

TEST(TetrahedralLookUpTest, EachTetrahedronOfTheCellInterpolatesItsOwnVertices)
{
    C3D grid = randomUnitCell(5);
    // Corner offsets xyz of the five tetrahedra in weight order, with a point strictly inside each.
    const struct {
        // The bits are x, y, z from high to low: 0b011 unpacks below to x = 0, y = 1, z = 1. The
        // order within a row is the order in which weights and outputs are combined. The exact
        // comparison at the end relies on it, since adding doubles in another order can change the
        // last bit.
        int vertices[4];
        double r, g, b;
    } cases[] = {
        {{0b000, 0b001, 0b010, 0b100}, 0.1, 0.1, 0.1}, {{0b001, 0b010, 0b011, 0b111}, 0.1, 0.8, 0.8},
        {{0b001, 0b010, 0b100, 0b111}, 0.4, 0.4, 0.4}, {{0b001, 0b100, 0b101, 0b111}, 0.8, 0.1, 0.8},
        {{0b010, 0b100, 0b110, 0b111}, 0.8, 0.8, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
        CIEColour in[4], out[4];
        for (int v = 0; v < 4; ++v) {
            const int x = c.vertices[v] >> 2, y = (c.vertices[v] >> 1) & 1, z = c.vertices[v] & 1;
            in[v] = inOf(grid, x, y, z);
            out[v] = outOf(grid, x, y, z);
        }
        const CIEColour p = colour(c.r, c.g, c.b);
        double w[4];
        // ASSERT rather than EXPECT, because w has no initial values and is used right below.
        ASSERT_TRUE(lut3d::f2(w[0], w[1], w[2], w[3], in[0], in[1], in[2], in[3], p));
        CIEColour expected;
        lut3d::f3(expected, w[0], w[1], w[2], w[3], out[0], out[1], out[2], out[3]);
        // The weights are barycentric coordinates times the volume: they rebuild the point.
        EXPECT_NEAR((w[0] * in[0].R + w[1] * in[1].R + w[2] * in[2].R + w[3] * in[3].R) / (w[0] + w[1] + w[2] + w[3]),
                    c.r, 1e-12);

        CIEColour got;
        got.X = 11.0;
        ASSERT_TRUE(lut3d::f1(got, p, grid));
        // Equality, not nearness: the look-up has to pick this tetrahedron and do the same
        // arithmetic. With random outputs a neighbouring tetrahedron would give another colour.
        EXPECT_EQ(got.R, expected.R);
        EXPECT_EQ(got.G, expected.G);
        EXPECT_EQ(got.B, expected.B);
        EXPECT_EQ(got.X, 11.0) << "fields past R, G, B keep their values";
    }
}

TEST(TetrahedralLookUpTest, AShareFaceTakesTheFirstTetrahedronsWeights)
{
    C3D grid = randomUnitCell(9);
    // On the face 001-010-100 that the corner tetrahedron at 000 shares with the central one.
    const CIEColour p = colour(0.2, 0.3, 0.5);
    // The coordinates of p sum to 1, which puts it on the plane through 001, 010 and 100. Both
    // tetrahedra hold it, and the fourth vertex, 000 in one and 111 in the other, has a share of
    // zero up to rounding; the face's corners share it as 0.5, 0.3 and 0.2.
    const CIEColour a = inOf(grid, 0, 0, 0), b = inOf(grid, 0, 0, 1), c = inOf(grid, 0, 1, 0), d = inOf(grid, 1, 0, 0),
                    e = inOf(grid, 1, 1, 1);
    double w1[4], w3[4];
    ASSERT_TRUE(lut3d::f2(w1[0], w1[1], w1[2], w1[3], a, b, c, d, p));
    ASSERT_TRUE(lut3d::f2(w3[0], w3[1], w3[2], w3[3], b, c, d, e, p));
    CIEColour first, central;
    lut3d::f3(first, w1[0], w1[1], w1[2], w1[3], outOf(grid, 0, 0, 0), outOf(grid, 0, 0, 1), outOf(grid, 0, 1, 0),
              outOf(grid, 1, 0, 0));
    lut3d::f3(central, w3[0], w3[1], w3[2], w3[3], outOf(grid, 0, 0, 1), outOf(grid, 0, 1, 0), outOf(grid, 1, 0, 0),
              outOf(grid, 1, 1, 1));
    // The two blends agree only up to rounding, as they start from different vertex sets. The
    // exact checks below can see a last-bit difference between them.
    EXPECT_NEAR(first.R, central.R, 1e-9);
    EXPECT_NEAR(first.G, central.G, 1e-9);

    CIEColour got;
    ASSERT_TRUE(lut3d::f1(got, p, grid));
    EXPECT_EQ(got.R, first.R);
    EXPECT_EQ(got.G, first.G);
    EXPECT_EQ(got.B, first.B);
}

TEST(TetrahedralLookUpTest, NearestCellByCornerDistanceFirstOfEqualsNeverNaN)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three levels on an axis make two cells, so the cell indices in the table below are 0 or 1.
    C3D even = lattice({0, 1, 2}, {0, 1, 2}, {0, 1, 2}, lut3d_test::identityOut);
    C3D nanInBest(even);
    nanInBest.Rin(2, 0, 0) = nan; // a corner of cell (1, 0, 0) only
    C3D nanInFirst(even);
    // Node (0, 0, 0) is a corner of the first cell only, so the other cells keep usable costs.
    nanInFirst.Rin(0, 0, 0) = nan;
    // Red 1.5 lies between levels 1 and 100, yet the red corners of cell 0 are 1.5 and 0.5 away,
    // against 0.5 and 98.5 for cell 1. The nearest cell need not be the one that contains the
    // input.
    C3D uneven = lattice({0, 1, 100}, {0, 10, 20}, {0, 10, 20}, lut3d_test::identityOut);
    // Ties show the scan order: with (1, 0, 0) ruled out by its NaN, the next equal cell is (1, 0,
    // 1), so the last index moves fastest.
    const struct {
        const char* what;
        C3D* grid;
        CIEColour in;
        NearestCell::Cell cell;
    } cases[] = {
        {"every cell equal: the first", &even, colour(1, 1, 1), {0, 0, 0}},
        {"red decides, the rest tie", &even, colour(1.5, 1, 1), {1, 0, 0}},
        {"each axis decides", &even, colour(1.5, 0.5, 1.5), {1, 0, 1}},
        {"far outside: the corner cell", &even, colour(-50, 70, -50), {0, 1, 0}},
        {"a NaN cost never wins: the next equal one does", &nanInBest, colour(1.5, 1, 1), {1, 0, 1}},
        {"a NaN first cell is replaced", &nanInFirst, colour(1.5, 1.5, 1.5), {1, 1, 1}},
        {"a narrow neighbour beats the holding cell", &uneven, colour(1.5, 5, 5), {0, 0, 0}},
        {"NaN input: the first cell", &even, colour(nan, 1.5, 1.5), {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const NearestCell::Cell got = NearestCell::find(*c.grid, NearestCell::Step{1, 1, 1}, c.in);
        // Packs the three indices into one number, (1, 0, 1) as 101, so that one check covers
        // them. This works while each index is below 10.
        EXPECT_EQ(got.a * 100 + got.b * 10 + got.c, c.cell.a * 100 + c.cell.b * 10 + c.cell.c) << c.what;
    }

    // The input of the last uneven case lies in cell (1, 0, 0): the search around the nearest cell reaches it.
    double r, g, b;
    EXPECT_CODE(vora::kErrorSuccess, lut3d::Apply3DLUT(1.5, 5.0, 5.0, uneven, r, g, b));
    EXPECT_NEAR(r, 1.5, 1e-9);
    EXPECT_NEAR(g, 5.0, 1e-9);
}

TEST(TetrahedralLookUpTest, IdentityGridReturnsItsInputInsideTheLevelsOnly)
{
    C3D grid;
    // Uneven levels put a cell 100 wide, 9000 to 9100, beside one 20900 wide. For an input of
    // 10000 the narrow cell has the nearer corners though the wide one holds it, so the look-up
    // must go on past its nearest cell.
    grid.setgird({0.0, 700.0, 9000.0, 9100.0, 30000.0, 65535.0});
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> inside(0.0, 65535.0);
    for (int n = 0; n < 2000; ++n) {
        const double in[3] = {inside(rng), inside(rng), inside(rng)};
        double out[3];
        ASSERT_EQ(lut3d::Apply3DLUT(in[0], in[1], in[2], grid, out[0], out[1], out[2]), vora::kErrorSuccess)
            << in[0] << ", " << in[1] << ", " << in[2];
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(out[c], in[c], 1e-7);
        }
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first three rows push one channel each out of range while the other two stay valid, so a
    // limit check missing on a single channel shows.
    const double outside[][3] = {{-0.001, 100, 100}, {100, 65535.01, 100}, {100, 100, -1e9}, {nan, 5, 5}};
    for (const auto& in : outside) {
        double out[3] = {1, 2, 3};
        EXPECT_CODE(vora::kErrorGeneral, lut3d::Apply3DLUT(in[0], in[1], in[2], grid, out[0], out[1], out[2]));
        // The preset outputs 1, 2, 3 pack into 1 + 20 + 300 = 321, so one check covers all three.
        EXPECT_EQ(out[0] + out[1] * 10 + out[2] * 100, 321.0) << in[0] << ", " << in[1] << ", " << in[2];
    }
    // Int arguments choose the integer overload; 65536 is the first whole number above the top
    // level.
    const int outsideInt[][3] = {{-1, 100, 100}, {100, 65536, 100}, {100, 100, -1000000}};
    for (const auto& in : outsideInt) {
        int out[3] = {1, 2, 3};
        EXPECT_CODE(vora::kErrorGeneral, lut3d::Apply3DLUT(in[0], in[1], in[2], grid, out[0], out[1], out[2]));
        EXPECT_EQ(out[0] + out[1] * 10 + out[2] * 100, 321) << in[0] << ", " << in[1] << ", " << in[2];
    }
    // The integer form truncates toward zero.
    int out[3];
    // Both 700 and 65535 are grid levels. Truncation makes the checks strict: an interpolated
    // 699.9999999 would come out as 699.
    EXPECT_CODE(vora::kErrorSuccess, lut3d::Apply3DLUT(0, 700, 65535, grid, out[0], out[1], out[2]));
    EXPECT_EQ(out[1], 700);
    EXPECT_EQ(out[2], 65535);
}

TEST(TetrahedralLookUpTest, ANodesOwnInReturnsItsOut)
{
    // The axes have 4, 3 and 5 levels, and the loop bounds below repeat these counts. Axes of
    // different length and spacing make a mix-up between them show.
    C3D grid = lattice({0, 300, 1000, 4000}, {5, 6, 800}, {0, 9, 99, 999, 9999}, lut3d_test::identityOut);
    std::mt19937 rng(23);
    lut3d_test::randomiseOut(grid, rng);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 5; ++k) {
                double r, g, b;
                // The nodes include the first and last level of each axis, so this also fixes both
                // limits as belonging to the grid.
                ASSERT_EQ(lut3d::Apply3DLUT(grid.Rin(i, j, k), grid.Gin(i, j, k), grid.Bin(i, j, k), grid, r, g, b),
                          vora::kErrorSuccess);
                EXPECT_NEAR(r, grid.Rout(i, j, k), 1e-7);
                EXPECT_NEAR(g, grid.Gout(i, j, k), 1e-7);
                EXPECT_NEAR(b, grid.Bout(i, j, k), 1e-7);
            }
        }
    }
}

TEST(TetrahedralLookUpTest, GridsWithoutCellsFailEveryLookUp)
{
    // An axis with one level has no interval and so gives no cell, however many levels the other
    // axes have.
    C3D single = lattice({0}, {0, 10, 20}, {0, 10, 20}, lut3d_test::identityOut);
    C3D point = lattice({0}, {0}, {0}, lut3d_test::identityOut);
    C3D thinBlue = lattice({0, 10}, {0, 10}, {5}, lut3d_test::identityOut);
    // Every blue "in" the same: each tetrahedron is flat and contains nothing.
    C3D flat = lattice({0, 10}, {0, 10}, {0, 10}, lut3d_test::identityOut);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) {
                flat.Bin(i, j, k) = 5.0;
            }
        }
    }
    C3D empty;
    const struct {
        const char* what;
        C3D* grid;
    } cases[] = {{"one red level", &single},
                 {"one node", &point},
                 {"one blue level", &thinBlue},
                 {"flat cell", &flat},
                 {"no nodes", &empty}};
    for (const auto& c : cases) {
        // Some of these inputs are exact nodes, such as (0, 0, 0) in the one-node grid, and (5, 5,
        // 5) lies in the plane of the flat cell. Hitting a node or a flat tetrahedron must still
        // count as a miss.
        for (const CIEColour& in : {colour(0, 0, 0), colour(0, 5, 5), colour(5, 5, 5)}) {
            CIEColour out = colour(1, 2, 3);
            EXPECT_FALSE(lut3d::f1(out, in, *c.grid)) << c.what;
            EXPECT_FALSE(lut3d::f1v2(out, in, *c.grid)) << c.what;
            EXPECT_FALSE(lut3d::f1v3(out, in, *c.grid)) << c.what;
            // Checked once after the three searches, which share the same output.
            EXPECT_EQ(out.R + out.G * 10 + out.B * 100, 321.0) << c.what;
            double r = 1, g = 2, b = 3;
            EXPECT_CODE(vora::kErrorGeneral, lut3d::Apply3DLUT(in.R, in.G, in.B, *c.grid, r, g, b));
            EXPECT_CODE(vora::kErrorGeneral, lut3d::Apply3DLUT2(in.R, in.G, in.B, *c.grid, r, g, b));
            EXPECT_EQ(r + g * 10 + b * 100, 321.0) << c.what;
        }
    }
}

TEST(TetrahedralLookUpTest, WiderSearchesReachWhatUnitCellsMiss)
{
    // Five levels on every axis with every node of an odd index moved to one far point: each unit cell keeps
    // one node of its own and all its tetrahedra are flat, while the cubes of edge 2 on even anchors stay a
    // regular lattice. "out" is "in", so any tetrahedron that holds the input gives the input back.
    C3D collapsed = lattice(evenLevels(5, 40), evenLevels(5, 40), evenLevels(5, 40), lut3d_test::identityOut);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 5; ++k) {
                // One odd index is enough: 98 of the 125 nodes move, and the 27 with even indices
                // stay at 0, 20 and 40. A unit cell has a single all-even corner, so any four of
                // its corners include at least three at the far point.
                if (i % 2 || j % 2 || k % 2) {
                    collapsed.Rin(i, j, k) = collapsed.Gin(i, j, k) = collapsed.Bin(i, j, k) = 1000.0;
                    collapsed.Rout(i, j, k) = collapsed.Gout(i, j, k) = collapsed.Bout(i, j, k) = 1000.0;
                }
            }
        }
    }
    // On a regular grid every variant starts where f1 ends.
    C3D regular = lattice(evenLevels(4, 30), evenLevels(4, 30), evenLevels(4, 30), lut3d_test::identityOut);
    std::mt19937 rng(3);
    lut3d_test::randomiseOut(regular, rng);
    // With two nodes on an axis f1 works but f1v3 has no step to try.
    C3D twoLevels = lattice({0, 10}, {0, 10}, {0, 10}, lut3d_test::identityOut);
    // The flags say which search should succeed. The far corner input (33, 27, 39) lies in the
    // last cube of edge 2, from 20 to 40 on each axis, so the search has to get beyond the first
    // anchor.
    const struct {
        const char* what;
        C3D* grid;
        CIEColour in;
        bool f1, f1v2, f1v3;
    } cases[] = {
        {"collapsed", &collapsed, colour(5, 5, 5), false, true, true},
        {"collapsed, far corner", &collapsed, colour(33, 27, 39), false, true, true},
        {"regular", &regular, colour(12, 7, 25), true, true, true},
        {"two levels", &twoLevels, colour(2, 3, 4), true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CIEColour byF1, byF1v2, byF1v3;
        EXPECT_EQ(lut3d::f1(byF1, c.in, *c.grid), c.f1);
        EXPECT_EQ(lut3d::f1v2(byF1v2, c.in, *c.grid), c.f1v2);
        EXPECT_EQ(lut3d::f1v3(byF1v3, c.in, *c.grid), c.f1v3);
        // Where the unit-cell look-up succeeds, the variants must return the same bits. Where it
        // fails there is no such reference, but the collapsed grid has "out" equal to "in", so the
        // input itself is the expected result.
        if (c.f1) {
            EXPECT_EQ(byF1v2.R, byF1.R);
            EXPECT_EQ(byF1v2.B, byF1.B);
            // A search that is expected to fail leaves nothing to compare.
            if (c.f1v3) {
                EXPECT_EQ(byF1v3.R, byF1.R);
                EXPECT_EQ(byF1v3.G, byF1.G);
            }
        } else {
            EXPECT_NEAR(byF1v2.R, c.in.R, 1e-9);
            EXPECT_NEAR(byF1v2.B, c.in.B, 1e-9);
            EXPECT_NEAR(byF1v3.R, c.in.R, 1e-9);
            EXPECT_NEAR(byF1v3.G, c.in.G, 1e-9);
        }
    }
    double r, g, b;
    // No unit cell of this grid can answer, so success here means that Apply3DLUT2 went on to a
    // wider search.
    EXPECT_CODE(vora::kErrorSuccess, lut3d::Apply3DLUT2(5, 6, 7, collapsed, r, g, b));
    EXPECT_NEAR(g, 6.0, 1e-9);
}

TEST(TetrahedralLookUpTest, RegularGridsAgreeWithLittleCms)
{
    // Tables affine inside every cell (monotone per-channel curves mixed by a matrix), where any split of the
    // cube into tetrahedra interpolates alike.
    std::mt19937 rng(41);
    // These sizes give 512, 4096 and 32768 cells.
    for (int n : {9, 17, 33}) {
        for (bool identity : {true, false}) {
            SCOPED_TRACE(testing::Message() << "N = " << n << (identity ? ", identity" : ", random monotone"));
            std::vector<double> curve[3];
            double mix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            std::uniform_real_distribution<double> step(0.1, 1.0), share(0.0, 0.3);
            for (auto& c : curve) {
                c.push_back(0.0);
                for (int i = 1; i < n; ++i) {
                    c.push_back(c.back() + (identity ? 1.0 : step(rng)));
                }
                // The divisor is read again on each pass. It holds the full sum until the last
                // pass, where the last element divides itself and becomes 1, so the order of this
                // loop matters. For n = 9 the identity curve becomes 0, 1/8, 2/8 and so on up to
                // 1.
                for (double& v : c) {
                    v /= c.back();
                }
            }
            if (!identity) {
                for (int r = 0; r < 3; ++r) {
                    double sum = 0.0;
                    for (int col = 0; col < 3; ++col) {
                        mix[r][col] = r == col ? 1.0 : share(rng);
                        sum += mix[r][col];
                    }
                    // Each row is scaled to sum to 1, so the mixed outputs stay within 0 to 65535.
                    // Shares of 0.2 and 0.3 beside the 1.0 give a sum of 1.5 and a row of about
                    // 0.667, 0.133 and 0.2.
                    for (double& m : mix[r]) {
                        m /= sum;
                    }
                }
            }
            C3D grid;
            grid.setgird(evenLevels(n, 65535.0));
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    for (int k = 0; k < n; ++k) {
                        const double v[3] = {curve[0][i], curve[1][j], curve[2][k]};
                        grid.Rout(i, j, k) = 65535.0 * (mix[0][0] * v[0] + mix[0][1] * v[1] + mix[0][2] * v[2]);
                        grid.Gout(i, j, k) = 65535.0 * (mix[1][0] * v[0] + mix[1][1] * v[1] + mix[1][2] * v[2]);
                        grid.Bout(i, j, k) = 65535.0 * (mix[2][0] * v[0] + mix[2][1] * v[1] + mix[2][2] * v[2]);
                    }
                }
            }
            // Built only now, because the loops above have to fill in the outputs first.
            const lut3d_test::LcmsClut lcms(grid, n);
            // A dense lattice of inputs off the grid's own levels, plus random ones.
            std::vector<std::array<double, 3>> inputs;
            const int dense = 16;
            for (int a = 0; a < dense; ++a) {
                for (int b = 0; b < dense; ++b) {
                    for (int c = 0; c < dense; ++c) {
                        // The offsets place each input inside one of 16 steps, at a different
                        // fraction per channel: red starts at 65535 * 0.37 / 16, about 1515.5, and
                        // ends at 15.37 / 16 of the range, still inside the grid.
                        inputs.push_back(
                            {65535.0 * (a + 0.37) / dense, 65535.0 * (b + 0.61) / dense, 65535.0 * (c + 0.13) / dense});
                    }
                }
            }
            std::uniform_real_distribution<double> any(0.0, 65535.0);
            for (int m = 0; m < 500; ++m) {
                inputs.push_back({any(rng), any(rng), any(rng)});
            }
            // The dense set goes through the indexed snapshot, which answers Apply3DLUT's bits; a share of it
            // also through the plain scan, whose cost grows with the cell count.
            const lut3d::IndexedGrid indexed(grid);
            // Gives 5, 18 and 68 for the three sizes, so 920, 256 and 68 of the 4596 inputs also
            // take the plain scan. A size below 4 would make this zero and break the remainder
            // below.
            const std::size_t plainEvery = static_cast<std::size_t>(n) * n / 16;
            double worst = 0.0;
            for (std::size_t m = 0; m < inputs.size(); ++m) {
                const auto& in = inputs[m];
                double ours[3], theirs[3];
                ASSERT_EQ(indexed.Apply3DLUT(in[0], in[1], in[2], ours[0], ours[1], ours[2]), vora::kErrorSuccess);
                if (m % plainEvery == 0) {
                    double plain[3];
                    ASSERT_EQ(lut3d::Apply3DLUT(in[0], in[1], in[2], grid, plain[0], plain[1], plain[2]),
                              vora::kErrorSuccess);
                    EXPECT_TRUE(plain[0] == ours[0] && plain[1] == ours[1] && plain[2] == ours[2]);
                }
                lcms.eval(in.data(), theirs);
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::fabs(ours[c] - theirs[c]));
                }
            }
            // LittleCMS interpolates in single precision.
            EXPECT_LT(worst, 0.05);
        }
    }
}

} // namespace
