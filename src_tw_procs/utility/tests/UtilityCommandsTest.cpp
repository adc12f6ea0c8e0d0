/*
 * Runs the utility commands against simulated screens and displays, a temporary home folder and a
 * recorder of the messages sent. A test sets up the world or the screens first, sends a request
 * through run(), then takes the answer with reply() and compares it with the expected bytes.
 * Commands that answer nothing are checked by the empty recorder and by the state they leave
 * behind. The hidden system UI and the library folder outlast a single command, so the tests that
 * change them also put them back.
 */
#include <lcms2.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <functional>

#include "DllModule.h"
#include "displays/DisplayService.h"
#include "dxc/DxCtrl.h"
#include "twqz_test/ResultCodeAssert.h"
#include "utility/DllLibscrquery2.h"
#include "utility/FlexTWCheckMirroring.h"
#include "utility/FlexTWCheckUniversalAccessSetting.h"
#include "utility/FlexTWChecki1ProfilerApplicationIsRunning.h"
#include "utility/FlexTWColorReset.h"
#include "utility/FlexTWCreateTestPattern.h"
#include "utility/FlexTWDIGetDeviceNotificationSupport.h"
#include "utility/FlexTWDIGetDisplayConstitution.h"
#include "utility/FlexTWDIGetWindowsVersion.h"
#include "utility/FlexTWGetPbyPScreenBounds.h"
#include "utility/FlexTWGetScreenInfo.h"
#include "utility/FlexTWGetWcsCalibrationState.h"
#include "utility/FlexTWHideSystemUI.h"
#include "utility/FlexTWInitProfileForColorPatch.h"
#include "utility/FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication.h"
#include "utility/FlexTWOpenFileUsingDefaultApplication.h"
#include "utility/FlexTWOpenUniversalAccessPreferencePanel.h"
#include "utility/FlexTWReleaseTestPattern.h"
#include "utility/FlexTWRestoreProfileForColorPatch.h"
#include "utility/FlexTWScreenSetLinerVideoCardGamma.h"
#include "utility/FlexTWSetLoginItem.h"
#include "utility/FlexTWTerminateTW5Agent.h"
#include "utility/tests/UtilityFixture.h"
#include "vora/ColorManagement.h"
#include "vora/ErrorCode.h"
#include "vora/OSUtilities.h"

namespace {

using Bytes = std::vector<unsigned char>;

vora::FlexByteArray args(const std::function<void(vora::FlexByteArray&)>& fill)
{
    vora::FlexByteArray a;
    fill(a);
    return a;
}

// Expected replies are written by the same FlexByteArray as requests, so a test states values and
// their order and not the byte layout. The bytes are copied out before the local array goes.
Bytes bytes(const std::function<void(vora::FlexByteArray&)>& fill)
{
    vora::FlexByteArray a = args(fill);
    return Bytes(a.data(), a.data() + a.size());
}

class UtilityCommandsTest : public UtilityFixture {};

// Commands with a fixed reply on this platform, or none.
TEST_F(UtilityCommandsTest, FixedReplyLayouts)
{
    FrameScreens::setDeviceNotificationSupport(1);
    // An id that no running program should bear, so that the command finds nothing to end on the
    // machine running the test.
    twqz_test::ScopedEnv agent("TWQZ_PREVIOUS_AGENT_ID", "no-such-agent-here");
    // A null name means that no message is sent, whereas a name with empty bytes means a message
    // without content. The "previous agent" row expects a single zero byte, not a four-byte int.
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* name; // null: nothing is sent
        Bytes expected;
    } cases[] = {
        {"universal access", [&] { return run<FlexTWCheckUniversalAccessSetting>(); },
         "ReturnFlexTWCheckUniversalAccressSetting", bytes([](auto& b) { b.writeInt(0); })},
        {"universal access panel", [&] { return run<FlexTWOpenUniversalAccessPreferencePanel>(); },
         "ReturnFlexTWOpenUniversalAccessPreferencePanel", bytes([](auto& b) { b.writeInt(0); })},
        {"calibration state", [&] { return run<FlexTWGetWcsCalibrationState>(); }, "ReturnFlexTWGetWcsCalibrationState",
         bytes([](auto& b) { b.writeInt(0); })},
        {"reader",
         [&] {
             return run<FlexTWOpenFileUsingAcrobatReaderOrDefaultApplication>(
                 args([](auto& a) { a.writeString("/tmp/x.pdf"); }));
         },
         "ReturnFlexTWOpenFileUsingAcrobatReaderOrDefaultApplication", bytes([](auto& b) { b.writeInt(0); })},
        {"profiler running", [&] { return run<FlexTWChecki1ProfilerApplicationIsRunning>(); },
         "ReturnFlexTWChecki1ProfilerApplicationIsRunning", bytes([](auto& b) { b.writeInt(0); })},
        {"previous agent", [&] { return run<FlexTWTerminateTW5Agent>(); }, "ReturnFlexTWTerminateTW5Agent", Bytes{0}},
        {"hide", [&] { return run<FlexTWHideSystemUI>(args([](auto& a) { a.writeBool(true); })); },
         "ReturnFlexTWHideSystemUI", Bytes()},
        {"restore", [&] { return run<FlexTWHideSystemUI>(args([](auto& a) { a.writeBool(false); })); },
         "ReturnFlexTWHideSystemUI", Bytes()},
        {"notification support", [&] { return run<FlexTWDIGetDeviceNotificationSupport>(); },
         "ReturnFlexTWDIGetDeviceNotificationSupport", bytes([](auto& b) {
             b.writeInt(0);
             b.writeBool(true);
         })},
        {"windows version", [&] { return run<FlexTWDIGetWindowsVersion>(); }, "ReturnFlexTWDIGetWindowsVersion",
         bytes([](auto& b) {
             b.writeInt(-1);
             b.writeInt(0);
         })},
        {"gamma without screens", [&] { return run<FlexTWScreenSetLinerVideoCardGamma>(); }, nullptr, Bytes()},
        {"colour-patch profile",
         [&] { return run<FlexTWInitProfileForColorPatch>(args([](auto& a) { a.writeString("9x9"); })); }, nullptr,
         Bytes()},
        {"restore profile", [&] { return run<FlexTWRestoreProfileForColorPatch>(); }, nullptr, Bytes()},
        {"login item", [&] { return run<FlexTWSetLoginItem>(args([](auto& a) { a.writeInt(0); })); }, nullptr, Bytes()},
        {"colour reset",
         [&] {
             return run<FlexTWColorReset>(args([](auto& a) {
                 a.writeString("20000001");
                 a.writeString("RK111");
             }));
         },
         nullptr, Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.run());
        if (!c.name) {
            EXPECT_TRUE(FrameRecorder::messages().empty());
            continue;
        }
        const FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, c.name);
        EXPECT_EQ(m.bytes, c.expected);
    }
    // The "hide" row sets this state and the "restore" row after it clears it; the order of those
    // rows keeps later tests from starting with a hidden UI.
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

TEST_F(UtilityCommandsTest, HideSystemUIFollowsItsArgument)
{
    run<FlexTWHideSystemUI>(args([](auto& a) { a.writeBool(true); }));
    EXPECT_TRUE(vora::IsSystemUIHidden());
    run<FlexTWHideSystemUI>(args([](auto& a) { a.writeBool(false); }));
    EXPECT_FALSE(vora::IsSystemUIHidden());
}

// The answer is 1 once a mirrored screen is met, and the ids after it are not asked about: 3840x0
// is missing from the third row's queries. An id without a screen is asked about too and does not
// end the search, as 1920x0 shows in the fourth row.
TEST_F(UtilityCommandsTest, MirroringStopsAtTheFirstMirroredScreen)
{
    FrameScreens::Screen a, b, c;
    a.id = "0x0";
    b.id = "1920x0";
    b.mirrored = true;
    c.id = "3840x0";
    struct Case {
        std::vector<FrameScreens::Screen> screens;
        int n;
        std::vector<std::string> ids;
        int expected;
        std::vector<std::string> asked;
    } cases[] = {
        {{a, b, c}, 0, {}, 0, {}},
        {{a, b, c}, -3, {"1920x0"}, 0, {}},
        {{a, b, c}, 3, {"0x0", "1920x0", "3840x0"}, 1, {"0x0", "1920x0"}},
        {{a, c}, 3, {"0x0", "1920x0", "3840x0"}, 0, {"0x0", "1920x0", "3840x0"}},
        // A count the ids sent do not fill tests none: a huge one, and a list cut short.
        {{a, b, c}, INT_MAX, {"0x0", "1920x0"}, 0, {}},
        {{a, b, c}, 3, {"0x0", "1920x0"}, 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.n);
        FrameScreens::set(k.screens);
        run<FlexTWCheckMirroring>(args([&](auto& x) {
            x.writeInt(k.n);
            for (const std::string& id : k.ids)
                x.writeString(id);
        }));
        const FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWCheckMirroring");
        EXPECT_EQ(m.bytes, bytes([&](auto& r) { r.writeInt(k.expected); }));
        // Shows how far the search went, which the reply alone cannot: a count of -3, 0 or INT_MAX
        // gives 0 without a single query.
        EXPECT_EQ(FrameScreens::mirroringQueries(), k.asked);
    }
}

// The id is made from the position, so a screen at 1920, 0 has the id "1920x0" that requests use
// to name it. Fields not given here keep their defaults; tests that need a device name or a native
// size set it afterwards.
FrameScreens::Screen screen(const std::string& serial, int x, int y, int w, int h)
{
    FrameScreens::Screen s;
    s.id = std::to_string(x) + "x" + std::to_string(y);
    s.serial = serial;
    s.x = x;
    s.y = y;
    s.width = w;
    s.height = h;
    return s;
}

// Two screens with one serial are joined into the rectangle around them, with status 1: widths 960
// + 960 give 1920 side by side, heights 600 + 600 give 1200 stacked. The order of the screens must
// not matter, hence the swapped rows. No screen at all gives status 4; a single screen, or a
// product with one input, gives 0. The rectangle is then all zeros.
TEST_F(UtilityCommandsTest, PictureByPictureStatusAndBounds)
{
    // RK122 has two inputs here; RK111 keeps its one.
    installWorld(R"(<value name="InputPortCount" default="2"/>)");
    struct Case {
        const char* what;
        std::vector<FrameScreens::Screen> screens;
        const char* serial;
        const char* product;
        std::vector<int> expected; // status, x, y, width, height
    } cases[] = {
        {"side by side",
         {screen("10000001", 0, 0, 960, 1200), screen("10000001", 960, 0, 960, 1200)},
         "10000001",
         "RK122",
         {1, 0, 0, 1920, 1200}},
        {"side by side, right half first",
         {screen("10000001", 960, 0, 960, 1200), screen("10000001", 0, 0, 960, 1200)},
         "10000001",
         "RK122",
         {1, 0, 0, 1920, 1200}},
        {"stacked",
         {screen("10000001", 0, 0, 1920, 600), screen("10000001", 0, 600, 1920, 600)},
         "10000001",
         "RK122",
         {1, 0, 0, 1920, 1200}},
        {"stacked, lower half first",
         {screen("10000001", 0, 600, 1920, 600), screen("10000001", 0, 0, 1920, 600)},
         "10000001",
         "RK122",
         {1, 0, 0, 1920, 1200}},
        {"two inputs, no screen", {}, "10000001", "RK122", {4, 0, 0, 0, 0}},
        {"two inputs, one screen", {screen("10000001", 0, 0, 3840, 2160)}, "10000001", "RK122", {0, 0, 0, 0, 0}},
        {"one input, two screens",
         {screen("20000001", 0, 0, 960, 1200), screen("20000001", 960, 0, 960, 1200)},
         "20000001",
         "RK111",
         {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameScreens::set(c.screens);
        run<FlexTWGetPbyPScreenBounds>(args([&](auto& a) {
            a.writeString(c.serial);
            a.writeString(c.product);
        }));
        const FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWGetPbyPScreenBounds");
        EXPECT_EQ(m.bytes, bytes([&](auto& r) {
                      for (int v : c.expected)
                          r.writeInt(v);
                  }));
    }
}

// The same two halves that give status 1 and 1920 by 1200 in the test above give status 3 and
// zeros once the preferences file says that displays do not share a space.
TEST_F(UtilityCommandsTest, SeparateWorkspacesGiveStatusThreeAndNoRectangle)
{
    installWorld(R"(<value name="InputPortCount" default="2"/>)");
    const std::string prefs = home_.path() + "/Library/Preferences";
    ::mkdir((home_.path() + "/Library").c_str(), 0755);
    ::mkdir(prefs.c_str(), 0755);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the command reads it. The key and its value stand on separate lines, which the
    // reading has to allow for.
    std::ofstream(prefs + "/com.apple.spaces.plist") << "<dict><key>spans-displays</key>\n<false/></dict>";
    FrameScreens::set({screen("10000001", 0, 0, 960, 1200), screen("10000001", 960, 0, 960, 1200)});
    run<FlexTWGetPbyPScreenBounds>(args([](auto& a) {
        a.writeString("10000001");
        a.writeString("RK122");
    }));
    EXPECT_EQ(reply().bytes, bytes([](auto& r) {
                  for (int v : {3, 0, 0, 0, 0})
                      r.writeInt(v);
              }));
}

TEST_F(UtilityCommandsTest, ColourPatchProfileGoesOnTheScreenAndBack)
{
    installWorld("");
    ::mkdir(home_.file("icc").c_str(), 0755);
    const std::string mainProfile = home_.file("icc") + "/main.icc";
    const std::string ownProfile = home_.file("icc") + "/own.icc";
    // Both files hold the same sRGB profile, so the comparisons below can tell them apart only by
    // path.
    for (const std::string& path : {mainProfile, ownProfile}) {
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        ASSERT_TRUE(cmsSaveProfileToFile(p, path.c_str()));
        cmsCloseProfile(p);
    }
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("1", mainProfile.c_str()));
    ASSERT_CODE(vora::kErrorSuccess, vora::CMMApplyProfile("2", ownProfile.c_str()));
    // size goes in as the capacity of the buffer. The buffer starts empty, so a query that writes
    // nothing yields an empty string and not stray bytes.
    auto profileOf = [](const char* id) {
        char buffer[1024] = "";
        unsigned long size = sizeof buffer;
        vora::CMMGetCurrentAppliedProfilePathWithDeprecated(id, buffer, &size);
        return std::string(buffer);
    };
    const std::string before = profileOf("2");
    ASSERT_EQ(before, ownProfile);
    FrameScreens::Screen s = screen("10000001", 1920, 0, 3840, 2160);
    // Ties the screen, which requests name by its position, to simulated display 2, whose profile
    // is being watched.
    s.deviceName = "2";
    s.deviceId = "2";
    FrameScreens::set({s});

    run<FlexTWInitProfileForColorPatch>(args([](auto& a) { a.writeString("7x7"); })); // unknown: empty id
    EXPECT_EQ(profileOf("2"), before);
    run<FlexTWInitProfileForColorPatch>(args([](auto& a) { a.writeString("1920x0"); }));
    EXPECT_NE(profileOf("2"), before);
    // Restoring takes no arguments, so the command depends on what the request before it left
    // behind to know which screen and profile to put back.
    run<FlexTWRestoreProfileForColorPatch>();
    EXPECT_EQ(profileOf("2"), before);
    EXPECT_TRUE(FrameRecorder::messages().empty());
}

// A screen that reports 0 by 0 gets the panel's size, which the test asks of the monitor first so
// as not to fix it in the table. One that reports 7680 by 4320, more than the panel has, keeps its
// own.
TEST_F(UtilityCommandsTest, ScreenInfoTakesTheMonitorsNativeSizeWhenTheScreenReportsLess)
{
    installWorld("");
    unsigned panelWidth = 0, panelHeight = 0;
    ASSERT_EQ(DxCtrlGetNativeResolution("10000001", "RK122", &panelWidth, &panelHeight), 0);
    // The start value 2 remains if the query writes nothing, and the expected byte is then 0,
    // since only mode 0 gives 1.
    int32_t signalMode = 2;
    DxCtrlGetInputSignalMode("10000001", "RK122", &signalMode);
    struct Case {
        const char* what;
        int screenWidth, screenHeight;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"no native size on the screen", 0, 0, int(panelWidth), int(panelHeight)},
        {"screen larger than the panel", 7680, 4320, 7680, 4320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FrameScreens::Screen s = screen("10000001", 1920, 0, 3840, 2160);
        s.product = "RK122";
        s.nativeWidth = c.screenWidth;
        s.nativeHeight = c.screenHeight;
        s.renderingWidth = 1920;
        s.renderingHeight = 1080;
        FrameScreens::set({s});
        run<FlexTWGetScreenInfo>(args([](auto& a) {
            a.writeString("10000001");
            a.writeString("RK122");
            a.writeString("ignored");
        }));
        const FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWGetScreenInfo10000001RK122");
        EXPECT_EQ(m.bytes, bytes([&](auto& r) {
                      r.writeString("10000001");
                      r.writeString("RK122");
                      r.writeInt(c.expectedWidth);
                      r.writeInt(c.expectedHeight);
                      r.writeInt(1920);
                      r.writeInt(1080);
                      r.writeInt(0); // one input
                      r.writeByte(signalMode == 0 ? 1 : 0);
                      r.writeDouble(0, 6);
                      r.writeDouble(0, 6);
                  }));
    }
}

TEST_F(UtilityCommandsTest, LinearGammaGoesIntoEveryKnownScreen)
{
    installWorld("");
    auto displays = twqz::displays::DisplayService::current();
    twqz::displays::GammaTable dark = displays->gammaTable(2);
    // A flat 0.25 is far from a linear ramp, so the checks at the end cannot pass on the table
    // that was there before.
    for (auto& channel : dark)
        for (float& v : channel)
            v = 0.25f;
    displays->setGammaTable(2, dark);

    FrameScreens::Screen s = screen("10000001", 1920, 0, 3840, 2160);
    s.deviceName = "2";
    FrameScreens::set({s});
    EXPECT_TRUE(run<FlexTWScreenSetLinerVideoCardGamma>(args([](auto& a) {
        a.writeString("5000x0"); // unknown: skipped
        a.writeString("1920x0");
    })));
    EXPECT_TRUE(FrameRecorder::messages().empty());
    const twqz::displays::GammaTable table = displays->gammaTable(2);
    for (const auto& channel : table) {
        // With 256 entries the middle one is 128/255, about 0.50196, just within the tolerance of
        // 0.002; a table of 128 would give 64/127, about 0.504, and miss it. The check also keeps
        // front() and back() from an empty channel.
        ASSERT_GE(channel.size(), 256u);
        EXPECT_NEAR(channel.front(), 0.0, 1e-3);
        EXPECT_NEAR(channel[channel.size() / 2], 0.5, 2e-3);
        EXPECT_NEAR(channel.back(), 1.0, 1e-3);
    }
}

TEST_F(UtilityCommandsTest, DisplayConstitutionWithAndWithoutTheDisplayLibrary)
{
    installWorld("");
    twqz_test::TempDir sys;
    twqz_test::ScopedEnv sysEnv("TWQZ_SYSFS_DIR", sys.path());
    const std::string dmi = sys.path() + "/devices/virtual/dmi/id";
    const std::string card = sys.path() + "/bus/pci/devices/0000:01:00.0";
    // Parents stand before their children in this list, since mkdir creates one level at a time.
    for (const std::string& d :
         {sys.path() + "/devices", sys.path() + "/devices/virtual", sys.path() + "/devices/virtual/dmi", dmi,
          sys.path() + "/bus", sys.path() + "/bus/pci", sys.path() + "/bus/pci/devices", card})
        ::mkdir(d.c_str(), 0755);
    std::ofstream(dmi + "/product_name") << "Workstation 7\n";
    std::ofstream(card + "/class") << "0x030000\n";
    std::ofstream(card + "/label") << "Card A\n";

    twqz_test::TempDir noLibs;
    DllLibscrquery2::Release(); // whatever an earlier test loaded
    // An empty folder leaves the library nowhere to be found, and the reply falls back to an empty
    // display list with result 0. The release above has to come first, or a library loaded earlier
    // could still serve the request.
    DllModule::libsDirPath = noLibs.path();
    run<FlexTWDIGetDisplayConstitution>();
    FrameRecorder::Message m = reply();
    EXPECT_EQ(m.name, "ReturnFlexTWDIGetDisplayConstitution");
    EXPECT_EQ(m.bytes, bytes([](auto& r) {
                  r.writeInt(0);
                  r.writeString("[]");
                  r.writeString("[Workstation 7], ,[Card A]");
              }));

    // An empty path brings back the usual search, for this run and for later tests. Nothing is
    // released in between, so the failed load must not keep the next request from trying again.
    DllModule::libsDirPath.clear();
    run<FlexTWDIGetDisplayConstitution>();
    m = reply();
    vora::FlexByteArray r = bytesOf(m);
    EXPECT_EQ(r.readInt(), 0);
    const std::string displays = r.readString();
    EXPECT_EQ(r.readString(), "[Workstation 7], ,[Card A]");
    // "[[maker,product,resolution], [...]]" with the simulated makers' three-letter code.
    ASSERT_GT(displays.size(), 10u);
    const std::string maker = displays.substr(2, 3);
    // The maker's code is read from the first entry and expected in both, so the two simulated
    // displays must share it.
    EXPECT_EQ(displays, "[[" + maker + ",RK111,1920 x 1200 x 32], [" + maker + ",RK122,3840 x 2160 x 32]]");
}

TEST_F(UtilityCommandsTest, TestPatternOnAKnownScreenOnly)
{
    installWorld("", 160, 100); // a small screen keeps the painting quick
    FrameScreens::Screen s = screen("20000001", 0, 0, 160, 100);
    s.deviceName = "1";
    FrameScreens::set({s});
    struct Case {
        const char* screenId;
        int expected;
    } cases[] = {{"0x0", 1}, {"7x7", 0}};
    // The release is sent after a refused pattern as well and still has to answer. Only the length
    // of that answer is checked, not its value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenId);
        run<FlexTWCreateTestPattern>(args([&](auto& a) {
            a.writeString(c.screenId);
            a.writeString("20000001");
            a.writeString("RK111");
            a.writeInt(1);
        }));
        FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWCreateTestPattern");
        EXPECT_EQ(m.bytes, bytes([&](auto& r) { r.writeInt(c.expected); }));
        run<FlexTWReleaseTestPattern>();
        m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWReleaseTestPattern");
        EXPECT_EQ(m.bytes.size(), 4u);
    }
}

// A fake desktop opener on PATH records what it was asked to open.
class OpenDocumentTest : public UtilityFixture {
protected:
    // Members are initialised in the order they are declared, so bin_ has to stand before
    // pathEnv_, which takes its path. That folder leads PATH so that the fake xdg-open is found
    // before an installed one.
    OpenDocumentTest() : pathEnv_("PATH", bin_.path() + ":/usr/bin:/bin")
    {
        // Each argument goes on its own line and is appended, so an extra argument or a second
        // launch would show in the text.
        std::ofstream(bin_.file("xdg-open")) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened() << "'\n";
        ::chmod(bin_.file("xdg-open").c_str(), 0755);
    }
    std::string opened() const { return bin_.file("opened"); }
    // If nothing was opened the file does not exist, the stream fails to open and the loop ends at
    // once, so the empty text stands for "no launch".
    std::string openedText() const
    {
        std::ifstream in(opened());
        std::string all, line;
        while (std::getline(in, line))
            all += line + "\n";
        return all;
    }
    static std::string file(const std::string& path, mode_t mode = 0644)
    {
        std::ofstream(path) << "document";
        ::chmod(path.c_str(), mode);
        return path;
    }

    twqz_test::TempDir bin_;
    twqz_test::ScopedEnv pathEnv_;
};

// A path is judged by where it leads: "/../VORA/report.pdf" comes back to the folder and opens,
// while link.pdf lies inside but points outside and is refused. A script, a launcher, a directory,
// a missing file, a relative path and an empty one are refused too, all with the same error.
TEST_F(OpenDocumentTest, OnlyDocumentsOfTheSystemsFoldersAreOpened)
{
    const std::string vora = home_.file("data") + "/VORA";
    ::mkdir(home_.file("data").c_str(), 0755);
    ::mkdir(vora.c_str(), 0755);
    twqz_test::TempDir elsewhere;
    const std::string report = file(vora + "/report.pdf");
    const std::string script = file(vora + "/run.sh", 0755);
    const std::string launcher = file(vora + "/app.desktop");
    const std::string outside = file(elsewhere.file("other.pdf"));
    ::symlink(outside.c_str(), (vora + "/link.pdf").c_str());
    struct Case {
        std::string path;
        bool opens;
    } cases[] = {
        {report, true},
        {vora + "/../VORA/report.pdf", true},
        {outside, false},
        {script, false},
        {launcher, false},
        {vora + "/link.pdf", false},
        {vora + "/missing.pdf", false},
        {"VORA/report.pdf", false},
        {vora, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::unlink(opened().c_str());
        run<FlexTWOpenFileUsingDefaultApplication>(args([&](auto& a) { a.writeString(c.path); }));
        const FrameRecorder::Message m = reply();
        EXPECT_EQ(m.name, "ReturnFlexTWOpenFileUsingDefaultApplication");
        EXPECT_EQ(m.bytes, bytes([&](auto& r) { r.writeInt(c.opens ? 0 : int(vora::kErrorGeneral)); }));
        // The expected text is report even for the roundabout path, so the opener must be given
        // the resolved path and not the one sent.
        EXPECT_EQ(openedText(), c.opens ? report + "\n" : "");
    }
}

TEST_F(OpenDocumentTest, AFailingOpenerIsReported)
{
    // Writing over the script keeps the mode the constructor gave it, so it can still be run.
    std::ofstream(bin_.file("xdg-open")) << "#!/bin/sh\nexit 3\n";
    const std::string vora = home_.file("data") + "/VORA";
    ::mkdir(home_.file("data").c_str(), 0755);
    ::mkdir(vora.c_str(), 0755);
    const std::string report = file(vora + "/report.pdf");
    // The document is of the kind the test above sees opened, so the error has to come from the
    // exit code 3; the command must wait for the opener to end before it answers.
    run<FlexTWOpenFileUsingDefaultApplication>(args([&](auto& a) { a.writeString(report); }));
    EXPECT_EQ(reply().bytes, bytes([](auto& r) { r.writeInt(int(vora::kErrorGeneral)); }));
}

} // namespace
