// The screen functions: lookups over the simulated displays; padded serials, bounds room and profile waits over given
// lists.
#include <gtest/gtest.h>

#include <string>

#include "ScreenQueries.h"
#include "ovframe/OVFrame.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"
#include "testworld/WorldBuilder.h"
#include "vora/ScreenManager.h"

namespace {

// The default world with virtual time, the second monitor renamed "00001234".
twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard();
    // The leading zeros let a lookup by "1234" succeed only through padding.
    b.monitorOf("10000001").set("serial", "00001234");
    return b;
}

class OVFrameScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The world has to be installed before detect, which fills the screen list from it; the
        // paths point into the world's own folder.
        sim_.install(world());
        sim_.setEnvs({{"TWQZ_HOME", sim_.root()}, {"TWQZ_USER_ICC_DIR", sim_.root() + "/icc"}});
        vora::ScreenManager::Inst().detect();
        // Later lookups rely on both displays, so a wrong count ends the set-up here.
        ASSERT_EQ(vora::ScreenManager::Inst().getScreens().size(), 2u);
    }
    // Drops the recorded waits, so that a later check does not count them.
    void TearDown() override { twqz::sim::World::current()->clock().clearWaits(); }

    twqz_test::TestWorld sim_;
};

} // namespace

namespace {

// x serves as position, device texts and part of the width, so a rectangle shows which screen it
// came from: screen(20, ...) is 1020 wide.
vora::Screen screen(int x, const std::string& serial)
{
    unsigned char edid[128] = {};
    return vora::Screen(x, 0, 1000 + x, 800, 32, false, std::to_string(x), {std::to_string(x)}, 0, 0, edid, serial, "P",
                        1000, 800);
}

} // namespace

TEST(ScreenQueriesTest, BoundsBySerialCountPaddedMatchesAndRespectTheRoom)
{
    // "1234" and "00001234" are the same padded serial, whichever side is short.
    std::vector<vora::Screen> screens = {screen(0, "1234"), screen(10, "5678"), screen(20, "00001234")};
    for (const char* serial : {"1234", "00001234"}) {
        SCOPED_TRACE(serial);
        // Without rects the -1 is not taken as room; it only shows that the call wrote the count.
        int count = -1;
        EXPECT_EQ(frame_screens::boundsWithSerial(screens, serial, nullptr, &count), 1);
        EXPECT_EQ(count, 2);
    }
    // The -7 values mark the second row, so that a write past the room would show.
    int rects[2][4] = {{0, 0, 0, 0}, {-7, -7, -7, -7}};
    // Room for one with two matches: the first row is filled and room comes back as 2.
    int room = 1;
    EXPECT_EQ(frame_screens::boundsWithSerial(screens, "1234", rects, &room), 1);
    EXPECT_EQ(room, 2) << "every match is counted";
    EXPECT_EQ(rects[0][0], 0);
    EXPECT_EQ(rects[0][2], 1000);
    EXPECT_EQ(rects[0][3], 800);
    EXPECT_EQ(rects[1][0], -7) << "written past the room the caller gave";
    // Now both fit, and the second row holds the screen at x 20.
    room = 2;
    EXPECT_EQ(frame_screens::boundsWithSerial(screens, "1234", rects, &room), 1);
    EXPECT_EQ(rects[1][0], 20);
    EXPECT_EQ(rects[1][2], 1020);

    int count = -1;
    // A null serial is padded to eight zeros, which none of the three screens has; that is still a
    // success.
    EXPECT_EQ(frame_screens::boundsWithSerial(screens, nullptr, nullptr, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(frame_screens::boundsWithSerial(screens, "1234", rects, nullptr), 0) << "room unknown";
    // A negative room is refused just like a missing count.
    room = -1;
    EXPECT_EQ(frame_screens::boundsWithSerial(screens, "1234", rects, &room), 0);
}

TEST_F(OVFrameScreensTest, SettingAProfileOnEveryMatchingScreenWaitsASecondBetweenThem)
{
    std::vector<vora::Screen> screens = {screen(0, "1234"), screen(10, "00001234"), screen(20, "1234")};
    // Clears what the set-up may have waited, so that only the profile calls are counted.
    twqz::sim::World::current()->clock().clearWaits();
    // The result is not checked, as the profile does not exist; the waits are what counts. Three
    // matches give two of 1000 ms.
    frame_screens::setProfileAllWithSerial(screens, "1234", "/nonexistent/profile.icc");
    EXPECT_EQ(twqz::sim::World::current()->clock().waits(), (std::vector<double>{1000, 1000}));
    twqz::sim::World::current()->clock().clearWaits();
    // "99" is padded to "00000099" and matches nothing, so the result is 0 and no wait is made,
    // over the given list and the current one.
    EXPECT_EQ(frame_screens::setProfileAllWithSerial(screens, "99", "/nonexistent/profile.icc"), 0);
    EXPECT_EQ(OVFrameScreenSetProfileAllWithSerial("99", "/nonexistent/profile.icc"), 0);
    EXPECT_TRUE(twqz::sim::World::current()->clock().waits().empty());
}

TEST_F(OVFrameScreensTest, LookupsByScreenIdAndByName)
{
    char text[256];
    EXPECT_EQ(OVFrameScreenGetDeviceName("1920x0", text), 1);
    EXPECT_STREQ(text, "2");
    EXPECT_EQ(OVFrameScreenGetDeviceID("0x0", text), 1);
    EXPECT_STREQ(text, "1");
    int width = 0, height = 0;
    EXPECT_EQ(OVFrameScreenGetNativeResolution("1920x0", &width, &height), 1);
    EXPECT_EQ(width, 3840);
    EXPECT_EQ(height, 2160);
    // Both sizes may be null; the call still tells whether the screen exists.
    EXPECT_EQ(OVFrameScreenGetRenderingSize("0x0", nullptr, nullptr), 1);
    EXPECT_EQ(OVFrameScreenGetRenderingSizeFromName("20000001", "", &width, &height), 1);
    EXPECT_EQ(width, 1920);
    int count = 0;
    // The short serial finds the monitor that was renamed "00001234".
    EXPECT_EQ(OVFrameScreenGetScreenBoundsWithSerial("1234", nullptr, &count), 1);
    EXPECT_EQ(count, 1);
    // Two null names are looked up as empty texts and find no screen.
    EXPECT_EQ(OVFrameScreenGetNativeResolutionFromName(nullptr, nullptr, &width, &height), 0);
    PrimaryColours gamut;
    EXPECT_EQ(OVFrameScreenGetGamutFromSerialProduct("00001234", "", &gamut), 1);
    EXPECT_NEAR(gamut.red.x, 0.68, 0.002);
    EXPECT_EQ(OVFrameScreenIsMirroringSet("0x0"), 0);

    // An id that fits no screen, an empty one and a null one must all fail. The cast gives the
    // three list entries one type, which the loop needs to deduce it.
    for (const char* unknown : {"5x5", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(unknown ? unknown : "null");
        EXPECT_EQ(OVFrameScreenGetDeviceName(unknown, text), 0);
        EXPECT_EQ(OVFrameScreenGetRenderingSize(unknown, &width, &height), 0);
        EXPECT_EQ(OVFrameScreenIsMirroringSet(unknown), 0);
        unsigned length = 0;
        EXPECT_EQ(OVFrameScreenGetProfile(unknown, nullptr, &length), 0);
        EXPECT_EQ(OVFrameScreenSetProfileAll(unknown, "/x.icc"), 0);
    }
    // No display has its corner at 5,5, so no profile is set.
    EXPECT_EQ(OVFrameScreenSetProfileAllWithPosition(5, 5, "/x.icc"), 0);
}
