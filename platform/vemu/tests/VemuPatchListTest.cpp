// The grid patch list: its length, order and levels, and refusals of bad grids and buffers.
#include <gtest/gtest.h>

#include <vector>

#include "vemu/LibVemu.h"

// Checks the patch list a caller would measure: GetNumPatch gives the length, the caller sizes a
// buffer from it, and GetPatchList fills it with RGB levels from 0 to 255. Blue runs fastest and
// red slowest, so patch (r, g, b) sits at (r * sizeG + g) * sizeB + b. The last test shows that
// refused calls leave the caller's count and buffer as they were.
TEST(VemuPatchList, ThirtyThreeGridInRedSlowestOrder)
{
    const int grid[3] = {33, 33, 33};
    int count = 0;
    ASSERT_EQ(LIBVEMU_DevEmu_GetNumPatch(grid, LIBVEMU_PATCHLIST_GRID, &count), LIBVEMU_OK);
    ASSERT_EQ(count, 35937);
    // Prefilled with -1, so an entry the call failed to write trips the R >= 0 check in the loop
    // below.
    std::vector<RGBColour> p(static_cast<size_t>(count), RGBColour{-1, -1, -1});
    ASSERT_EQ(LIBVEMU_DevEmu_GetPatchList(grid, LIBVEMU_PATCHLIST_GRID, p.data(), count), LIBVEMU_OK);
    // 255 / 32 = 7.96875 per step, rounded to nearest.
    EXPECT_EQ(p[0].R, 0.0);
    EXPECT_EQ(p[1].B, 8.0);
    EXPECT_EQ(p[2].B, 16.0);
    EXPECT_EQ(p[33].G, 8.0);
    EXPECT_EQ(p[33].B, 0.0);
    // One red step spans a whole green-blue plane, 33 * 33 = 1089 patches.
    EXPECT_EQ(p[33 * 33].R, 8.0);
    EXPECT_EQ(p[size_t(count - 1)].R, 255.0);
    EXPECT_EQ(p[size_t(count - 1)].G, 255.0);
    EXPECT_EQ(p[size_t(count - 1)].B, 255.0);
    for (const RGBColour& c : p)
        ASSERT_TRUE(c.R >= 0 && c.R <= 255 && c.G >= 0 && c.B <= 255);
}

TEST(VemuPatchList, ThreeGridAndUnequalAxes)
{
    const int three[3] = {3, 3, 3};
    std::vector<RGBColour> p(27);
    ASSERT_EQ(LIBVEMU_DevEmu_GetPatchList(three, 0, p.data(), 27), LIBVEMU_OK);
    // The middle level is 255 / 2 = 127.5, which rounds up to 128.
    const double expected[4][3] = {{0, 0, 0}, {0, 0, 128}, {0, 0, 255}, {0, 128, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p[size_t(i)].R, expected[i][0]) << i;
        EXPECT_EQ(p[size_t(i)].G, expected[i][1]) << i;
        EXPECT_EQ(p[size_t(i)].B, expected[i][2]) << i;
    }
    const int mixed[3] = {2, 3, 4};
    int count = 0;
    ASSERT_EQ(LIBVEMU_DevEmu_GetNumPatch(mixed, 0, &count), LIBVEMU_OK);
    EXPECT_EQ(count, 24);
    std::vector<RGBColour> m(24);
    ASSERT_EQ(LIBVEMU_DevEmu_GetPatchList(mixed, 0, m.data(), 24), LIBVEMU_OK);
    EXPECT_EQ(m[4].B, 0.0); // second green step starts after four blue steps
    EXPECT_EQ(m[4].G, 128.0);
    // Red has two levels, so its second step is already full drive, reached after 3 * 4 = 12
    // patches.
    EXPECT_EQ(m[12].R, 255.0);
}

TEST(VemuPatchList, BadGridsTypesAndBuffersAreRefused)
{
    const int good[3] = {17, 17, 17};
    const int one[3] = {1, 17, 17};
    const int huge[3] = {17, 257, 17};
    int count = -5;
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(nullptr, 0, &count), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(one, 0, &count), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(huge, 0, &count), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(good, 7, &count), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LIBVEMU_DevEmu_GetNumPatch(good, 0, nullptr), LIBVEMU_ERR_BAD_ARGUMENT);
    EXPECT_EQ(count, -5);
    std::vector<RGBColour> p(100, RGBColour{-1, -1, -1});
    // The 17-point grid needs 17 * 17 * 17 = 4913 entries, so a buffer of 100 has its own error
    // code.
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(good, 0, p.data(), 100), LIBVEMU_ERR_TOO_SMALL);
    EXPECT_EQ(p[0].R, -1.0);
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(good, 0, nullptr, 4913), LIBVEMU_ERR_BAD_ARGUMENT);
    // The buffer is too short here as well, yet the unknown type decides the error.
    EXPECT_EQ(LIBVEMU_DevEmu_GetPatchList(good, 7, p.data(), 100), LIBVEMU_ERR_BAD_ARGUMENT);
}
