/*
 * Checks the display list, the model name and the graphics card text against a simulated machine.
 * One fixture installs a world of three displays, which the library under test reads; the other
 * points the device registry at a temporary folder that each test fills with small files. The
 * loaded library and its folder setting are shared by the whole process, so the test that changes
 * them also puts the search back to normal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "DllModule.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ScopedEnv.h"
#include "twqz_test/TempDir.h"
#include "utility/DllLibscrquery2.h"
#include "utility/TWDisplayInfo.h"

namespace {

// The default world with its second display at 2560 x 1440 and a third
// display that has no monitor and so no EDID.
class DisplayInfoTest : public ::testing::Test {
protected:
    DisplayInfoTest()
    {
        // In real time, as the default world.
        twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard().timeScale(1);
        // Display 3 starts at 4480, which is 1920 + 2560, directly to the right of display 2.
        b.display(2, 1920, 2560, 1440).display(3, 4480, 1280, 1024, false, 256);
        sim_.installAt(world_.path(), b.xml());
    }

    twqz_test::TempDir world_;
    // Declared after world_ because its initialiser uses that folder's path; members are built in
    // this order and destroyed in reverse.
    twqz_test::SimWorld sim_{world_.path()};
};

TEST_F(DisplayInfoTest, MissingLibraryGivesNothingAndIsTriedAgain)
{
    twqz_test::TempDir emptyLibs;
    DllLibscrquery2::Release(); // whatever an earlier test loaded
    // A folder without the library makes the load fail. The setting is static, so it has to be
    // cleared again before later tests.
    DllModule::libsDirPath = emptyLibs.path();
    EXPECT_TRUE(TW_GetDisplaysInfo().empty());
    // The second call shows that a failed load can be repeated, and the call after the folder is
    // reset shows that the failure was not remembered.
    EXPECT_TRUE(TW_GetDisplaysInfo().empty());
    // The libraries folder beside the executable folder holds it.
    DllModule::libsDirPath.clear();
    EXPECT_EQ(TW_GetDisplaysInfo().size(), 3u);
}

TEST_F(DisplayInfoTest, OneRecordPerDisplayInTheLibrarysOrder)
{
    const std::vector<DisplaysInfo> list = TW_GetDisplaysInfo();
    // An assertion, not an expectation, because the lines below index three records.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].productName, "RK111");
    EXPECT_EQ(list[0].resolution, "1920 x 1200 x 32");
    EXPECT_EQ(list[1].productName, "RK122");
    EXPECT_EQ(list[1].resolution, "2560 x 1440 x 32");
    // EDID stores the maker as a code of three capital letters.
    ASSERT_EQ(list[0].manufacturer.size(), 3u);
    for (char c : list[0].manufacturer)
        EXPECT_TRUE(c >= 'A' && c <= 'Z') << list[0].manufacturer;
    EXPECT_EQ(list[1].manufacturer, list[0].manufacturer);
    // No EDID: empty names, the resolution all the same.
    EXPECT_EQ(list[2].productName, "");
    EXPECT_EQ(list[2].manufacturer, "");
    EXPECT_EQ(list[2].resolution, "1280 x 1024 x 32");
}

TEST_F(DisplayInfoTest, ConcurrentCallersEachGetTheWholeList)
{
    std::vector<int> whole(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < whole.size(); ++i)
        threads.emplace_back([&whole, i] {
            // Each thread adds only to its own element and the vector is not resized, so no lock
            // is needed; the counts are read after the joins.
            for (int k = 0; k < 10; ++k)
                whole[i] += TW_GetDisplaysInfo().size() == 3 ? 1 : 0;
        });
    for (std::thread& t : threads)
        t.join();
    for (int n : whole)
        EXPECT_EQ(n, 10);
}

// A fake device registry: sysfs with the model name and PCI devices.
class RegistryTest : public ::testing::Test {
protected:
    // sys_ is declared before env_, so the folder exists when the variable is set to its path.
    RegistryTest() : env_("TWQZ_SYSFS_DIR", sys_.path()) {}

    void write(const std::string& relative, const std::string& text)
    {
        const std::string path = sys_.path() + "/" + relative;
        // Creates each parent folder in turn: "devices/virtual/x" makes "devices", then
        // "devices/virtual". A folder that is already there makes mkdir fail, which is ignored so
        // that files can share parents.
        for (std::size_t at = sys_.path().size() + 1; (at = path.find('/', at)) != std::string::npos; ++at)
            ::mkdir(path.substr(0, at).c_str(), 0755);
        std::ofstream(path) << text;
    }
    void pci(const std::string& address, const std::string& cls, const std::string& vendor, const std::string& device,
             const std::string& label = "")
    {
        const std::string base = "bus/pci/devices/" + address + "/";
        write(base + "class", cls + "\n");
        write(base + "vendor", vendor + "\n");
        write(base + "device", device + "\n");
        if (!label.empty())
            write(base + "label", label + "\n");
    }

    twqz_test::TempDir sys_;
    twqz_test::ScopedEnv env_;
};

TEST_F(RegistryTest, ModelNameFromTheRegistry)
{
    // Asking before and after the file is written also shows that the empty answer is not kept.
    EXPECT_EQ(TW_GetPCProduct(), "");
    write("devices/virtual/dmi/id/product_name", "Workstation 7\n");
    EXPECT_EQ(TW_GetPCProduct(), "Workstation 7");
}

TEST_F(RegistryTest, DisplayControllersInRegistryOrder)
{
    EXPECT_EQ(TW_GetGraphicsCardInfo(), "");
    // In PCI class codes the leading 06 means a bridge and 03 a display controller.
    pci("0000:00:1f.0", "0x060100", "0x8086", "0x1234"); // not a display controller
    EXPECT_EQ(TW_GetGraphicsCardInfo(), "");
    // The cards are added in reverse address order, yet 00:02.0 is expected first, so creation
    // order must not matter. Having no label, that card is named by its vendor and device numbers
    // without the 0x.
    pci("0000:03:00.0", "0x030000", "0x10de", "0x2204", "Card B");
    pci("0000:00:02.0", "0x030000", "0x8086", "0x9bc8");
    EXPECT_EQ(TW_GetGraphicsCardInfo(), "PCI 8086:9bc8, Card B");
}

} // namespace
