/*
 * Pins down how the grid stores its nodes: what outside indices reach, the order of nodes in
 * memory, clearing on resize, independence of copies and refusal of bad sizes. The tests mostly
 * fill a grid with distinct numbers, act on it and compare the sum of all values before and after.
 * The values are small whole numbers, so the sums are exact and can be compared with EXPECT_EQ.
 */
#include "lut3d/C3D.h"

#include <climits>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using lut3d::C3D;

// Every value of the grid gets a distinct non-zero number.
void fill(C3D& grid)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    double v = 1.0;
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                // The six fields of a node take consecutive numbers, input before output, and blue
                // advances first. A 2 x 3 x 4 grid therefore ends with 144 in Bout(1, 2, 3), which
                // the copy test relies on.
                for (double* field : {&grid.Rin(i, j, k), &grid.Gin(i, j, k), &grid.Bin(i, j, k), &grid.Rout(i, j, k),
                                      &grid.Gout(i, j, k), &grid.Bout(i, j, k)}) {
                    *field = v++;
                }
            }
        }
    }
}

// The sum of every value, a fingerprint of the store.
double total(C3D& grid)
{
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    double sum = 0.0;
    for (int i = 0; i < nR; ++i) {
        for (int j = 0; j < nG; ++j) {
            for (int k = 0; k < nB; ++k) {
                sum += grid.Rin(i, j, k) + grid.Gin(i, j, k) + grid.Bin(i, j, k) + grid.Rout(i, j, k) +
                       grid.Gout(i, j, k) + grid.Bout(i, j, k);
            }
        }
    }
    return sum;
}

TEST(C3DTest, OutOfRangeIndicesReachTheResetSpareOnAnyGrid)
{
    C3D empty;
    C3D filled;
    filled.resize(2, 3, 4);
    fill(filled);
    const double before = total(filled);
    for (C3D* grid : {&empty, &filled}) {
        int nR, nG, nB;
        grid->getsize(nR, nG, nB);
        EXPECT_EQ(grid->Rout(-1, 0, 0), 0.0);
        grid->Rout(-1, 0, 0) = 5.0;
        // The 5.0 just written must be gone when the next outside index is asked for.
        EXPECT_EQ(grid->Rout(nR, 0, 0), 0.0);

        // On the empty grid the sizes are 0, so the entries with nR, nG and nB become (0, 0, 0),
        // which is outside there too.
        const int outside[][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},     {nR, 0, 0},
                                  {0, nG, 0}, {0, 0, nB}, {INT_MIN, 0, 0}};
        for (const auto& at : outside) {
            SCOPED_TRACE(testing::Message() << at[0] << ", " << at[1] << ", " << at[2]);
            for (auto accessor : {&C3D::Rin, &C3D::Gin, &C3D::Bin, &C3D::Rout, &C3D::Gout, &C3D::Bout}) {
                double& spare = (grid->*accessor)(at[0], at[1], at[2]);
                EXPECT_EQ(spare, 0.0);
                // Leaving 7.0 behind makes the next accessor's zero check fail unless the spare is
                // reset on each outside access.
                spare = 7.0;
            }
        }
    }
    EXPECT_EQ(total(filled), before) << "a write through an outside index reached a node";
}

TEST(C3DTest, NodesAreNumberedBlueFastestRedSlowest)
{
    C3D grid;
    grid.resize(2, 3, 4);
    // Node (i, j, k) has number 12 i + 4 j + k in this grid, so (1, 2, 3) is 12 + 8 + 3 = 23. The
    // pointers are to double, hence the factor of values per node.
    EXPECT_EQ(grid.node(1, 2, 3) - grid.node(0, 0, 0), 23 * static_cast<long>(C3D::kValuesPerNode));
    EXPECT_EQ(grid.node(0, 0, 1) - grid.node(0, 0, 0), 1 * static_cast<long>(C3D::kValuesPerNode));
    EXPECT_EQ(grid.node(0, 1, 0) - grid.node(0, 0, 0), 4 * static_cast<long>(C3D::kValuesPerNode));
    EXPECT_EQ(grid.node(1, 0, 0) - grid.node(0, 0, 0), 12 * static_cast<long>(C3D::kValuesPerNode));
    grid.Bout(1, 2, 3) = 9.0;
    EXPECT_EQ(grid.node(1, 2, 3)[5], 9.0);
}

TEST(C3DTest, SetgirdMakesAnIdentityTableOnTheLevels)
{
    C3D grid;
    // One list of levels serves all three channels, so node (2, 0, 1) stands at (65535, 0,
    // 32767.5) and its output equals its input.
    grid.setgird({0.0, 32767.5, 65535.0});
    int nR, nG, nB;
    grid.getsize(nR, nG, nB);
    EXPECT_EQ(nR, 3);
    EXPECT_EQ(nG, 3);
    EXPECT_EQ(nB, 3);
    EXPECT_EQ(grid.Rin(2, 0, 1), 65535.0);
    EXPECT_EQ(grid.Gin(2, 0, 1), 0.0);
    EXPECT_EQ(grid.Bin(2, 0, 1), 32767.5);
    EXPECT_EQ(grid.Rout(2, 0, 1), 65535.0);
    EXPECT_EQ(grid.Gout(2, 0, 1), 0.0);
    EXPECT_EQ(grid.Bout(2, 0, 1), 32767.5);

    grid.setgird({});
    grid.getsize(nR, nG, nB);
    EXPECT_EQ(nR + nG + nB, 0);
}

TEST(C3DTest, ResizeClearsEveryValueAlsoAtTheSameSizes)
{
    // The first entry repeats the old sizes and catches a resize that returns early when they have
    // not changed.
    const int sizes[][3] = {{2, 2, 2}, {3, 1, 2}, {0, 0, 0}};
    for (const auto& s : sizes) {
        C3D grid;
        grid.resize(2, 2, 2);
        fill(grid);
        grid.resize(s[0], s[1], s[2]);
        int nR, nG, nB;
        grid.getsize(nR, nG, nB);
        EXPECT_EQ(nR, s[0]);
        EXPECT_EQ(nG, s[1]);
        EXPECT_EQ(nB, s[2]);
        EXPECT_EQ(total(grid), 0.0);
        // After a resize to no nodes both indices, (0, 0, 0) and (-1, -1, -1), are outside, so
        // this reads the spare instead of a node.
        EXPECT_EQ(grid.Rin(0, 0, 0) + grid.Bout(nR - 1, nG - 1, nB - 1), 0.0);
    }
}

TEST(C3DTest, ACopySharesNothingWithItsSource)
{
    auto source = std::make_unique<C3D>();
    source->resize(2, 3, 4);
    fill(*source);
    const double values = total(*source);
    C3D copy(*source);
    // The source is first resized and later destroyed, so a copy that still pointed into its
    // storage would show up in the sums.
    source->resize(2, 2, 2);
    EXPECT_EQ(total(copy), values);
    source.reset();
    int nR, nG, nB;
    copy.getsize(nR, nG, nB);
    EXPECT_EQ(nR * nG * nB, 24);
    EXPECT_EQ(total(copy), values);
    EXPECT_EQ(copy.Bout(1, 2, 3), 144.0);
}

TEST(C3DTest, SizesACallerGivesAreCheckedBeforeAnythingIsAllocated)
{
    struct Case {
        int r, g, b;
        bool negative;
    };
    // Some products wrap in narrow arithmetic: 65536 cubed is 2 to the 48th, whose low 32 bits are
    // all zero, so a 32-bit count would look like an empty grid. 257 x 256 x 256 is 16842752 nodes
    // and fits an int, yet must be refused too.
    const Case cases[] = {
        {-1, 2, 2, true},       {2, -1, 2, true},
        {2, 2, INT_MIN, true},  {INT_MAX, INT_MAX, INT_MAX, false},
        {INT_MAX, 2, 1, false}, {65536, 65536, 65536, false},
        {257, 256, 256, false}, {1, 1, INT_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " x " << c.g << " x " << c.b);
        C3D grid;
        grid.resize(2, 3, 4);
        fill(grid);
        const double values = total(grid);
        if (c.negative) {
            EXPECT_THROW(grid.resize(c.r, c.g, c.b), std::invalid_argument);
        } else {
            EXPECT_THROW(grid.resize(c.r, c.g, c.b), std::length_error);
        }
        int nR, nG, nB;
        grid.getsize(nR, nG, nB);
        // The three sizes are packed into one number, 2, 3 and 4 giving 234. A refused resize must
        // leave both sizes and values as they were.
        EXPECT_EQ(nR * 100 + nG * 10 + nB, 234);
        EXPECT_EQ(total(grid), values);
    }
}

TEST(C3DTest, OutOfRangeIsTheAccessorsTest)
{
    // The low bound belongs to the range and the high bound does not: of 0 to 3, the value 3 is
    // outside, and a range of 0 to 0 holds no value.
    const struct {
        int value, low, high;
        bool outside;
    } cases[] = {{-1, 0, 3, true}, {0, 0, 3, false}, {2, 0, 3, false}, {3, 0, 3, true}, {0, 0, 0, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(local::inout::OutOfRange(c.value, c.low, c.high), c.outside) << c.value;
    }
}

} // namespace
