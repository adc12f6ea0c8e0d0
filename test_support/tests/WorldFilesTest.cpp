// Whether a world folder reads back whole: each kind of file cut short, or missing, is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "testworld/WorldFiles.h"

using twqz_test::WorldFiles;

namespace {

// The file cut to half its length, as a writer stopped half-way would leave it.
void truncateToHalf(const std::string& path)
{
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(path, std::ios::trunc) << text.substr(0, text.size() / 2);
}

} // namespace

TEST(WorldFiles, AWorldInUseIsWholeAndEachDamagedFileIsNamed)
{
    struct Case {
        const char* what;
        const char* file; // below the world folder
        bool remove;      // else cut to half
        const char* named;
    };
    const Case cases[] = {
        {"monitor store cut short", "monitor-20000001.xml", false, "monitor-20000001.xml"},
        {"display file cut short", "display-1.xml", false, "display-1.xml"},
        {"world file cut short", "world.xml", false, "world.xml"},
        {"world file missing", "world.xml", true, "world.xml is missing"},
        {"monitor store missing", "monitor-20000001.xml", true, "20000001"},
        {"clock cut short", "clock", false, "clock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twqz_test::TestWorld sim;
        auto world = sim.install(twqz_test::WorldBuilder::standard());
        // Every kind of file written once.
        world->display(1)->setGammaTable({0, 1}, {0, 1}, {0, 0.5f});
        world->clock().advance(1000);
        ASSERT_EQ(WorldFiles::damaged(sim.folder()), std::vector<std::string>());

        const std::string path = sim.folder() + "/" + c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        if (c.remove)
            std::filesystem::remove(path);
        else
            truncateToHalf(path);
        const auto damaged = WorldFiles::damaged(sim.folder());
        ASSERT_FALSE(damaged.empty());
        bool named = false;
        for (const auto& line : damaged)
            named = named || line.find(c.named) != std::string::npos;
        EXPECT_TRUE(named) << ::testing::PrintToString(damaged);
    }
}
