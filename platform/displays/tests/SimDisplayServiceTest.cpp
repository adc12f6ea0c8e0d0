/*
 * Runs SimDisplayService against fresh simulated worlds, mostly the standard one with displays 1
 * and 2. The tests cover order and bounds, a byte-level reading of the EDID block, mirror sets and
 * scale in a modified world, and gamma tables loaded and read back. Expected numbers belong to the
 * standard world, so changing that world changes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "displays/SimDisplayService.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

using twqz::displays::DisplayError;
using twqz::displays::GammaTable;
using twqz::displays::SimDisplayService;

namespace {

// The service holds no world of its own, so a test can install another one in sim_ and go on using
// the same object.
class SimDisplays : public ::testing::Test {
protected:
    SimDisplays() { sim_.useFresh(); }

    twqz_test::TestWorld sim_;
    SimDisplayService displays_;
};

// The 10-bit chromaticity of EDID byte k (27 = red x ... 34 = white y).
double chroma(const std::vector<std::uint8_t>& e, int k)
{
    // EDID keeps the upper eight bits of each coordinate in its own byte and the lower two packed
    // four to a byte: red and green in byte 25, blue and white in byte 26. Red x is shifted by 6,
    // red y by 4, green x by 2 and green y by 0. Upper byte 174 with low bits 0 gives 696 / 1024 =
    // 0.6797.
    int pair = (k - 27) / 2, inX = (k - 27) % 2 == 0;
    int lowByte = pair < 2 ? 25 : 26;
    int shift = 6 - 4 * (pair % 2) - (inX ? 0 : 2);
    return ((e[k] << 2) | ((e[lowByte] >> shift) & 3)) / 1024.0;
}

} // namespace

TEST_F(SimDisplays, ListsTheWorldsDisplaysMainFirstWithTheirBounds)
{
    auto ids = displays_.activeDisplays(100);
    ASSERT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(displays_.mainDisplay(), 1u);
    EXPECT_EQ(displays_.activeDisplays(1).size(), 1u);
    auto b = displays_.bounds(2);
    EXPECT_EQ(b.x, 1920);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.width, 3840);
    EXPECT_EQ(b.height, 2160);
    EXPECT_FALSE(displays_.isInMirrorSet(1));
    EXPECT_EQ(displays_.scaleFactor(1), 1.0);
    EXPECT_THROW(displays_.bounds(7), DisplayError);
    EXPECT_THROW(displays_.edid(7), DisplayError);
}

TEST_F(SimDisplays, EdidIsAValidBaseBlockOfTheMonitorShown)
{
    auto e = displays_.edid(2);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->size(), 128u);
    const std::uint8_t header[8] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_TRUE(std::equal(header, header + 8, e->begin()));
    // The bytes of a valid block, checksum included, add up to a multiple of 256.
    EXPECT_EQ(std::accumulate(e->begin(), e->end(), 0u) % 256, 0u);
    // Serial descriptor and name descriptor of monitor 10000001, an RK122.
    EXPECT_EQ(std::string(e->begin() + 72, e->begin() + 76), std::string("\0\0\0\xFF", 4));
    // Text starts five bytes into an 18-byte descriptor: 72 + 5 = 77 here and 108 + 5 = 113 for
    // the name.
    EXPECT_EQ(std::string(e->begin() + 77, e->begin() + 85), "10000001");
    EXPECT_EQ(std::string(e->begin() + 113, e->begin() + 119), "RK122\n");
    // Model primaries 0.68 0.315 / 0.265 0.69 / 0.15 0.055 / 0.313 0.329, to 10 bits.
    const double want[8] = {0.68, 0.315, 0.265, 0.69, 0.15, 0.055, 0.313, 0.329};
    // Half a 10-bit step is the largest rounding error; the tiny extra absorbs floating-point
    // noise.
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(chroma(*e, 27 + i), want[i], 0.5 / 1024 + 1e-9) << i;
}

TEST_F(SimDisplays, MirroredScaledAndMonitorlessDisplays)
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    b.display(3, 0, 1920, 1200).displayOf(3).set(R"(scale="2" mirrorOf="1")");
    sim_.install(b);
    // Display 1 names no source itself; it belongs to the set because display 3 mirrors it.
    EXPECT_TRUE(displays_.isInMirrorSet(1));
    EXPECT_TRUE(displays_.isInMirrorSet(3));
    EXPECT_FALSE(displays_.isInMirrorSet(2));
    EXPECT_EQ(displays_.scaleFactor(3), 2.0);
    EXPECT_FALSE(displays_.edid(3));
}

TEST_F(SimDisplays, LoadedGammaTableChangesWhatTheDisplayShows)
{
    ASSERT_EQ(displays_.gammaCapacity(2), 1024u);
    GammaTable t = displays_.gammaTable(2);
    ASSERT_EQ(t[0].size(), 1024u);
    EXPECT_FLOAT_EQ(t[1][1023], 1.0f);
    for (auto& ch : t)
        for (auto& v : ch)
            v *= 0.5f;
    // Halved tables must show both in the read-back and in what the display puts out for full
    // white.
    displays_.setGammaTable(2, t);
    EXPECT_FLOAT_EQ(displays_.gammaTable(2)[2][1023], 0.5f);
    auto shown = twqz::sim::World::current()->display(2)->applyGamma({1, 1, 1});
    EXPECT_NEAR(shown[0], 0.5, 1e-6);

    GammaTable wrong = t;
    // One channel of the wrong length is enough for a refusal.
    wrong[1].resize(256);
    EXPECT_THROW(displays_.setGammaTable(2, wrong), DisplayError);
}
