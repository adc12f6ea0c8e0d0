// The test-world builder: the worlds it writes and what its private world puts back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>

#include "sim/DefaultWorld.h"
#include "sim/World.h"
#include "sim/WorldConfig.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"

namespace {

using twqz::sim::WorldConfig;
using twqz_test::ModelSpec;
using twqz_test::WorldBuilder;

std::shared_ptr<WorldConfig> parse(const std::string& xml) { return WorldConfig::parse(xml, "world.xml"); }

// Compares what the two models report once parsed, so texts written differently pass when they
// mean the same. The checks are EXPECT, so the run goes on after a difference, and the trace names
// the product concerned.
void expectSameModel(const twqz::sim::MonitorModel& a, const twqz::sim::MonitorModel& b)
{
    SCOPED_TRACE(a.product());
    EXPECT_EQ(a.colourModes(), b.colourModes());
    EXPECT_EQ(a.presets(), b.presets());
    EXPECT_EQ(a.features(), b.features());
    EXPECT_EQ(a.primaries(), b.primaries());
    EXPECT_EQ(a.tone(), b.tone());
    EXPECT_EQ(a.blackLevel(), b.blackLevel());
    EXPECT_EQ(a.maxWhiteLuminance(), b.maxWhiteLuminance());
    EXPECT_EQ(a.hasSensor(), b.hasSensor());
    EXPECT_EQ(a.sensor().mismatch.m, b.sensor().mismatch.m);
    EXPECT_EQ(a.sensorRect(), b.sensorRect());
    for (const char* fact : {"width", "lut10", "frontLUT", "grid", "calRecordSize", "selfTargets"})
        EXPECT_EQ(a.fact(fact), b.fact(fact)) << fact;
}

// The two worlds are parsed from their texts and compared part by part; the time scale is the one
// value expected to differ, 0 against 1.
TEST(WorldBuilder, StandardIsTheDefaultWorldInVirtualTime)
{
    const auto built = parse(WorldBuilder::standard().xml());
    const auto original = parse(twqz::sim::DefaultWorld::xml());
    EXPECT_EQ(built->timeScale, 0);
    EXPECT_EQ(original->timeScale, 1);
    EXPECT_EQ(built->seed, original->seed);
    EXPECT_EQ(built->journal, original->journal);
    ASSERT_EQ(built->models.size(), original->models.size());
    for (const auto& [product, model] : original->models) {
        ASSERT_NE(built->model(product), nullptr) << product;
        expectSameModel(*built->model(product), *model);
    }
    // The sizes are asserted before the loop, because it indexes both lists with one counter and
    // would read past the end of a shorter one.
    ASSERT_EQ(built->displays.size(), original->displays.size());
    for (std::size_t i = 0; i < built->displays.size(); ++i) {
        EXPECT_EQ(built->displays[i].id, original->displays[i].id);
        EXPECT_EQ(built->displays[i].x, original->displays[i].x);
        EXPECT_EQ(built->displays[i].width, original->displays[i].width);
        EXPECT_EQ(built->displays[i].main, original->displays[i].main);
    }
    ASSERT_EQ(built->monitors.size(), original->monitors.size());
    for (std::size_t i = 0; i < built->monitors.size(); ++i) {
        EXPECT_EQ(built->monitors[i].serial, original->monitors[i].serial);
        EXPECT_EQ(built->monitors[i].product, original->monitors[i].product);
        EXPECT_EQ(built->monitors[i].display, original->monitors[i].display);
    }
    ASSERT_EQ(built->sensors.size(), original->sensors.size());
    for (std::size_t i = 0; i < built->sensors.size(); ++i) {
        EXPECT_EQ(built->sensors[i].serial, original->sensors[i].serial);
        EXPECT_EQ(built->sensors[i].optics.mismatch.m, original->sensors[i].optics.mismatch.m);
        EXPECT_EQ(built->sensors[i].optics.noiseRelative, original->sensors[i].optics.noiseRelative);
    }
}

TEST(WorldBuilder, StatesOnlyWhatDiffers)
{
    // The high bit of a failure code must come through the world file.
    const std::int32_t code = std::numeric_limits<std::int32_t>::min();
    WorldBuilder b = WorldBuilder::standard();
    b.measurementMs(250).seed(7).journal().fault("DxCtrlSetGain", 2, code);
    // renamed() gives a copy, so the new luminance and the missing sensor stay out of RK122. The
    // copy is taken before the next line edits RK122, which keeps those edits out of RK108.
    b.model(b.modelOf("RK122").renamed("RK108").luminance("0 1000", "25 360").noSensor());
    b.modelOf("RK122").addFeatures("BlackInsertion Gain").removeFeatures("3DLUT").set("grid", "9");
    b.modelOf("RK111").value("PanelRevision", {{"default", "0x0022"}});
    // Display 3 starts where display 2 ends: 1920 + 2560 = 4480.
    b.display(2, 1920, 2560, 1440).display(3, 4480, 1920, 1200);
    b.monitor("10000001", "RK108", 3).monitor("10000002", "RK122", 2, false);
    b.sensor("SIM000158", "Spectroradiometer", 158, 1, twqz_test::kExactSensor).withoutSensor("SIM000001");

    const auto w = parse(b.xml());
    EXPECT_EQ(w->measurementMs, 250);
    EXPECT_EQ(w->seed, 7u);
    EXPECT_TRUE(w->journal);
    ASSERT_EQ(w->faults.size(), 1u);
    EXPECT_EQ(w->faults[0].function, "DxCtrlSetGain");
    EXPECT_EQ(w->faults[0].call, 2);
    // The builder writes the code unsigned, as 2147483648, and the parser has to bring it back to
    // -2147483648.
    EXPECT_EQ(w->faults[0].code, code);

    ASSERT_EQ(w->models.size(), 3u);
    const auto* rk108 = w->model("RK108");
    ASSERT_NE(rk108, nullptr);
    EXPECT_FALSE(rk108->hasSensor());
    // This and the largest step come from the last pair of the luminance lists: step 1000 with
    // 360.
    EXPECT_EQ(rk108->maxWhiteLuminance(), 360);
    EXPECT_EQ(rk108->luminanceMaxStep(), 1000);
    const auto* rk122 = w->model("RK122");
    EXPECT_TRUE(rk122->supports("BlackInsertion"));
    EXPECT_FALSE(rk122->supports("3DLUT"));
    EXPECT_EQ(rk122->fact("grid"), 9);
    // The revision stated for RK111 must not reach RK122, which keeps 0x0102 from the standard
    // world.
    EXPECT_EQ(rk122->defaultNumbers(*rk122->family("PanelRevision")), std::vector<double>{0x0102});
    const auto* rk111 = w->model("RK111");
    EXPECT_EQ(rk111->defaultNumbers(*rk111->family("PanelRevision")), std::vector<double>{0x0022});

    ASSERT_EQ(w->displays.size(), 3u);
    EXPECT_EQ(w->displays[1].width, 2560);
    EXPECT_EQ(w->displays[2].x, 4480);
    ASSERT_EQ(w->monitors.size(), 3u);
    EXPECT_EQ(w->monitor("10000001")->product, "RK108");
    EXPECT_FALSE(w->monitor("10000002")->plugged);
    EXPECT_EQ(w->sensor("SIM000001"), nullptr);
    ASSERT_NE(w->sensor("SIM000158"), nullptr);
    EXPECT_EQ(w->sensor("SIM000158")->optics.noiseRelative, 0);
    EXPECT_NE(w->sensor("B10000002"), nullptr);
}

TEST(WorldBuilder, CalibrationPanelsDifferInPanelOnly)
{
    WorldBuilder b = WorldBuilder::calibrationPanels();
    // The builder itself places no monitor, so the test plugs one in to have something on display
    // 1.
    b.monitor("30000003", "RK103", 1);
    const auto w = parse(b.xml());
    EXPECT_EQ(w->seed, 3u);
    ASSERT_EQ(w->models.size(), 3u);
    EXPECT_EQ(w->model("RK103")->fact("matrices"), 3);
    EXPECT_EQ(w->model("RK101")->fact("matrices"), 1);
    EXPECT_EQ(w->model("RK101")->features(), w->model("RK111")->features());
    EXPECT_EQ(w->model("RK111")->maxWhiteLuminance(), 360);
    EXPECT_EQ(w->monitorOnDisplay(1)->serial, "30000003");
    // Display 2 exists but has no monitor, which gives null rather than an error.
    EXPECT_EQ(w->monitorOnDisplay(2), nullptr);
}

TEST(TestWorld, PutsBackWhatItSetAndRemovesItsFolder)
{
    // A value set beforehand shows that the old one comes back, not merely that the variable is
    // removed.
    setenv("TWQZ_TEST_WORLD_PROBE", "before", 1);
    const char* simDir = std::getenv("TWQZ_SIM_DIR");
    // Copied at once, as later changes to the environment may invalidate the pointer from getenv.
    // An unset variable counts as empty here and at the end, so the test runs with or without one.
    const std::string before = simDir ? simDir : "";
    std::string root;
    {
        twqz_test::TestWorld world;
        root = world.root();
        auto first = world.install(WorldBuilder::standard());
        EXPECT_EQ(world.folder(), root + "/sim");
        EXPECT_EQ(std::getenv("TWQZ_SIM_DIR"), root + "/sim");
        EXPECT_TRUE(std::filesystem::exists(root + "/sim/monitor-10000001.xml"));
        EXPECT_EQ(first->config()->timeScale, 0);

        // A second world in the same root gets its own folder, sim2. This bare builder has no
        // monitors, so finding any would mean that the first world's were carried over.
        world.install(WorldBuilder().display(1, 0, 640, 480, true));
        EXPECT_EQ(world.folder(), root + "/sim2");
        EXPECT_EQ(world.world()->config()->monitors.size(), 0u);

        EXPECT_EQ(world.setFolder("TWQZ_TEST_WORLD_PROBE", "a"), root + "/a");
        // If b were set while the guard of a still stood, the new guard would remember a's path
        // and put that back at the end instead of the value from before.
        world.setFolder("TWQZ_TEST_WORLD_PROBE", "b");
        EXPECT_EQ(std::getenv("TWQZ_TEST_WORLD_PROBE"), root + "/b");
        EXPECT_TRUE(std::filesystem::is_directory(root + "/b"));
    }
    // Checked after the block, when the destructor has put the environment back and the folder is
    // gone.
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_STREQ(std::getenv("TWQZ_TEST_WORLD_PROBE"), "before");
    simDir = std::getenv("TWQZ_SIM_DIR");
    EXPECT_EQ(simDir ? simDir : "", before);
    unsetenv("TWQZ_TEST_WORLD_PROBE");
}

} // namespace
