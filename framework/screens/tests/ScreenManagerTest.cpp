/*
 * Tests ScreenManager's list, lookups, equality, monitor attachment and use from several threads
 * on four fake displays, then DetectScreens and gamma tables in the simulated world. The manager
 * is one instance for the whole process, so the ScreenList fixture fills it again before each test
 * and removes the attacher afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "EdidBlock.h"
#include "FakeDisplays.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/DetectScreens.h"
#include "vora/ScreenManager.h"

namespace {

// The serial goes in the descriptor at 72 and the product in the one at 108; the product needs its
// line feed, or it is read as empty.
std::vector<std::uint8_t> edidWithSerial(const std::string& serial13, const std::string& product13)
{
    EdidBlock b;
    b.descriptor(72, 0xFF, serial13).descriptor(108, 0xFC, product13);
    return b.bytes;
}

// Without a descriptor at 72 the serial is read from the binary number.
std::vector<std::uint8_t> edidWithNumber(std::uint32_t n, const std::string& product13)
{
    EdidBlock b;
    b.idSerial(n).descriptor(108, 0xFC, product13);
    return b.bytes;
}

FakeDisplays::Display display(double x, double y, double w, double h, std::optional<std::vector<std::uint8_t>> edid,
                              double scale = 1.0, bool mirrored = false)
{
    FakeDisplays::Display d;
    d.bounds = {x, y, w, h};
    d.edid = std::move(edid);
    d.scale = scale;
    d.mirrored = mirrored;
    return d;
}

class ScreenList : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_ = FakeDisplays::install();
        // Display 1 has a text serial and display 2 a numeric one; 3 and 4 have no EDID. The
        // fractional and negative bounds exercise the cut toward zero.
        fake_->add(1, display(0, 0, 1920, 1200, edidWithSerial("S0000001\n", "RK111\n")));
        fake_->add(2, display(1920, 0, 1440.5, 900.25, edidWithNumber(1234567, "RK122\n"), 2.0));
        fake_->add(3, display(-1080, 0, 1080, 1920, std::nullopt, 1.0, true));
        fake_->add(4, display(3840.9, -0.5, 800, 600, std::nullopt));
        // Replaces whatever list the previous test left in the singleton.
        vora::ScreenManager::Inst().detect();
    }
    void TearDown() override
    {
        // The attacher may hold references to locals of the finished test, so it has to go before
        // another update can call it.
        vora::ScreenManager::Inst().setMonitorAttacher(nullptr);
        FakeDisplays::uninstall();
    }

    std::shared_ptr<FakeDisplays> fake_;
};

// Offers what the screen list needs of a monitor.
class FakeMonitor {
public:
    explicit FakeMonitor(std::string serial) : serial_(std::move(serial)) {}
    const std::string& getSerial() const { return serial_; }
    const vora::Screen* getScreen() const { return screen_.get(); }
    // Keeps its own copy, so the monitor's screen does not depend on the list it came from; null
    // detaches.
    void setScreen(const vora::Screen* s) { screen_.reset(s ? new vora::Screen(*s) : nullptr); }

private:
    std::string serial_;
    std::unique_ptr<vora::Screen> screen_;
};

} // namespace

// Screen IDs come from the truncated position and device names from the display number.
TEST_F(ScreenList, ScreenIdsPositionsAndSizes)
{
    auto screens = vora::ScreenManager::Inst().getScreens();
    ASSERT_EQ(screens.size(), 4u);
    EXPECT_EQ(screens[0].getScreenID(), "0x0");
    EXPECT_EQ(screens[1].getScreenID(), "1920x0");
    EXPECT_EQ(screens[2].getScreenID(), "-1080x0");
    EXPECT_EQ(screens[3].getScreenID(), "3840x0"); // truncated toward zero
    EXPECT_EQ(screens[1].getWidth(), 1440);
    // 1440.5 * 2 is 2881, where the truncated width would give 2880; the height 900.25 * 2 =
    // 1800.5 is cut to 1800.
    EXPECT_EQ(screens[1].getRenderingWidth(), 2881u); // from the unrounded width
    EXPECT_EQ(screens[1].getRenderingHeight(), 1800u);
    EXPECT_TRUE(screens[2].isMirroringSet());
    EXPECT_EQ(screens[2].getDeviceName(), "3");
    EXPECT_EQ(screens[2].getDeviceIDs(), std::vector<std::string>{"3"});
    EXPECT_EQ(screens[2].getDeviceID(), "3");
    EXPECT_EQ(screens[0].getColorDepth(), 32);

    EXPECT_EQ(vora::ScreenManager::Inst().getScreenFromScreenID("-1080x0").getDeviceName(), "3");
    // Near misses: no y part, a trailing space, a capital X and an empty string. The ID must match
    // exactly.
    for (const char* id : {"-1080", "0x0 ", "1920X0", ""})
        EXPECT_THROW(vora::ScreenManager::Inst().getScreenFromScreenID(id), vora::no_data) << id;
}

// Covers exact, padded and empty serials, with and without a product filter.
TEST_F(ScreenList, LookUpBySerialProductAndPadding)
{
    auto& m = vora::ScreenManager::Inst();
    EXPECT_EQ(m.getScreen("S0000001", "").getDeviceName(), "1");
    EXPECT_EQ(m.getScreen("S0000001", "RK111").getDeviceName(), "1");
    // The serial matches display 1, but its product is RK111, so the filter rejects it.
    EXPECT_THROW(m.getScreen("S0000001", "RK122"), vora::no_data);
    // The monitor-control library's 01234567 finds the EDID's numeric serial 1234567.
    EXPECT_EQ(m.getScreen("01234567", "RK122").getDeviceName(), "2");
    // The unpadded form is found as well, by the direct comparison that comes first.
    EXPECT_EQ(m.getScreen("1234567", "").getDeviceName(), "2");
    // An empty serial finds the first display without EDID data; a padded empty one finds none.
    EXPECT_EQ(m.getScreen("", "").getDeviceName(), "3");
    // An empty serial is not padded to eight zeros, so displays 3 and 4 do not match this.
    EXPECT_THROW(m.getScreen("00000000", ""), vora::no_data);
    try {
        m.getScreen("nobody", "");
        ADD_FAILURE() << "no throw";
    } catch (const vora::no_data& e) {
        EXPECT_EQ(e.getMessage(), "specified screen is not found.");
    }
}

// Copies taken before a rebuild keep their values and can be compared with the new screens.
TEST_F(ScreenList, EqualityAndCopiesThatOutliveARebuild)
{
    auto before = vora::ScreenManager::Inst().getScreens();
    // Adding under the same id keeps the list order, so equal indices still mean the same display.
    fake_->add(1, display(0, 0, 1920, 1200, edidWithSerial("S0000001\n", "RK111\n"), 2.0, true));
    fake_->add(2, display(1920, 0, 1440.5, 900.25, edidWithNumber(7654321, "RK122\n"), 2.0));
    vora::ScreenManager::Inst().detect();
    auto after = vora::ScreenManager::Inst().getScreens();
    EXPECT_TRUE(before[0] == after[0]); // mirroring and rendering size are not compared
    EXPECT_TRUE(before[1] != after[1]); // the serial is
    EXPECT_EQ(before[1].getSerial(), "1234567");
}

// The attacher runs on each update and records which monitors got a different screen.
TEST_F(ScreenList, UpdateReattachesMonitorsAndReportsTheChanged)
{
    // Named by their fate over two updates: kept stays on display 1, moved follows display 2 to a
    // new position, lost is on display 5 until that disappears, and none matches no display.
    FakeMonitor kept("S0000001"), moved("01234567"), lost("7654321"), none("nobody");
    std::vector<FakeMonitor*> monitors = {&kept, &moved, &lost, &none};
    std::vector<FakeMonitor*> changed;
    // The list passed in is ignored because the fake monitors have a type of their own; results go
    // to the captured vector.
    vora::ScreenManager::Inst().setMonitorAttacher(
        [&](vora::ScreenManager& s, std::vector<vora::Monitor*>*) { s.attachMonitors(monitors, &changed); });
    fake_->add(5, display(0, 1200, 100, 100, edidWithNumber(7654321, "X\n")));
    vora::ScreenManager::Inst().update(nullptr);
    // All three go from no screen to one, while none stays without and is not reported.
    EXPECT_EQ(changed, (std::vector<FakeMonitor*>{&kept, &moved, &lost}));
    ASSERT_TRUE(moved.getScreen());
    EXPECT_EQ(moved.getScreen()->getScreenID(), "1920x0");

    // Emptied so that the next check sees the second update alone.
    changed.clear();
    fake_->add(2, display(2000, 0, 1440.5, 900.25, edidWithNumber(1234567, "RK122\n"), 2.0));
    // Only displays 1 and 2 come back, so the screen of the lost monitor no longer exists.
    fake_->clear();
    fake_->add(1, display(0, 0, 1920, 1200, edidWithSerial("S0000001\n", "RK111\n")));
    fake_->add(2, display(2000, 0, 1440.5, 900.25, edidWithNumber(1234567, "RK122\n"), 2.0));
    vora::ScreenManager::Inst().update(nullptr);
    // Losing a screen counts as a change, just as a new position does; kept has an equal screen
    // and is left out.
    EXPECT_EQ(changed, (std::vector<FakeMonitor*>{&moved, &lost}));
    EXPECT_EQ(moved.getScreen()->getScreenID(), "2000x0");
    EXPECT_EQ(lost.getScreen(), nullptr);
    EXPECT_EQ(none.getScreen(), nullptr);
}

// Two readers copy the list and look up serials while this thread rebuilds it; they must see a
// complete list each time.
TEST_F(ScreenList, ReadersOnOtherThreadsWhileTheListIsRebuilt)
{
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    auto reader = [&] {
        while (!stop) {
            auto screens = vora::ScreenManager::Inst().getScreens();
            // Display 1 stays first at 0x0 in each rebuild, so another ID in front would mean a
            // mixed list.
            if (!screens.empty() && screens.front().getScreenID() != "0x0")
                ADD_FAILURE() << screens.front().getScreenID();
            // An exception escaping a thread function would end the process, so a failed lookup is
            // caught here.
            try {
                vora::ScreenManager::Inst().getScreen("01234567", "");
            } catch (const vora::no_data&) {
            }
            ++reads;
        }
    };
    std::thread a(reader), b(reader);
    // Rebuild at least 200 times and until the readers have really overlapped with the rebuilds
    // (a fast build can finish 200 before the reader threads are scheduled).
    for (long i = 0; (i < 200 || reads.load() < 200) && i < 1000000; ++i)
        vora::ScreenManager::Inst().detect();
    // The readers use stop and reads by reference, so both are joined before these locals go away.
    stop = true;
    a.join();
    b.join();
    EXPECT_GT(reads.load(), 0);
}

// Uses the simulated display service, since FakeDisplays has no gamma tables.
TEST(ScreenListSimulated, DefaultWorldScreensAndTheirGammaTables)
{
    twqz_test::TestWorld world;
    world.install(twqz_test::WorldBuilder::standard().display(3, -1080, 1080, 1920, false, 256));

    auto screens = vora::DetectScreens();
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].getScreenID(), "0x0");
    EXPECT_EQ(screens[1].getScreenID(), "1920x0");
    EXPECT_EQ(screens[2].getScreenID(), "-1080x0");
    EXPECT_EQ(screens[0].getSerial(), "20000001");
    EXPECT_EQ(screens[0].getProduct(), "RK111");
    EXPECT_EQ(screens[1].getNativeWidth(), 3840u);
    EXPECT_EQ(screens[1].getNativeHeight(), 2160u);
    EXPECT_TRUE(screens[1].hasEDID());
    // A local copy, as the packed field cannot be bound to the macro's reference; the tolerance is
    // one 10-bit step.
    double rx = screens[1].getGamut().red.x;
    EXPECT_NEAR(rx, 0.68, 1.0 / 1024);
    EXPECT_FALSE(screens[2].hasEDID());

    // A ramp at half brightness: the last entry is 255 / 510 = 0.5.
    double half[256], r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i)
        half[i] = i / 510.0;
    ASSERT_CODE(vora::kErrorSuccess, screens[2].setVideoCardGamma(half, half, half));
    ASSERT_CODE(vora::kErrorSuccess, screens[2].getVideoCardGamma(r, g, b));
    // Read back through the screen, then checked on the simulated display itself, where full white
    // must come out at half.
    EXPECT_NEAR(g[255], 0.5, 1e-6);
    EXPECT_NEAR(twqz::sim::World::current()->display(3)->applyGamma({1, 1, 1})[0], 0.5, 1e-6);
}
