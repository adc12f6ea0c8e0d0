// The communication library over the D2XX stand-in and the simulated light boxes on USB.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;

namespace {

class LinkD2xxTest : public ::testing::Test {
protected:
    // The empty override hides the machine's own serial ports, so they are not counted and the
    // serial fallback finds nothing to open.
    void SetUp() override { jbl::SerialPortList::setOverride(std::vector<std::string>{}); }

    void TearDown() override
    {
        // Released while the world still exists, because the release itself sends a command and
        // closes the device. Clearing the override afterwards brings back the scan of /dev.
        JUSTBoothLink2ReleaseDevice();
        jbl::SerialPortList::setOverride(std::nullopt);
    }

    // Boxes USB1 (brightness 40 and 7, counters 123 and 4567) and USB2 on USB, the journal on.
    std::shared_ptr<twqz::sim::World> install(const Attributes& usb1 = {}, const std::string& hooks = "")
    {
        // Each call builds a new world and starts a new journal, so a test can call it once per
        // case without seeing the writes of the case before. The caller must have released its box
        // by then, or SetDevice would keep it for the same index.
        WorldBuilder b;
        b.journal();
        b.lightBox("USB1", "d2xx",
                   {{"brightness1", "40"}, {"brightness2", "7"}, {"counter1", "123"}, {"counter2", "4567"}});
        // Laid over the values above, so a case names only what differs, such as a garbage reply.
        b.lightBoxOf("USB1").set(usb1);
        b.lightBox("USB2", "d2xx");
        if (!hooks.empty())
            b.hooks(hooks);
        world_ = tw_.install(b);
        journal_ = twqz_test::SimJournal(world_);
        journal_.start();
        return world_;
    }

    // Returns a copy of the box as the world holds it at this moment, so it has to be fetched
    // again after each command. The serial must name a box of the world.
    twqz::sim::LightBoxSpec box(const std::string& serial) { return *world_->config()->lightBox(serial); }

    // Changes one box of the world after it was opened.
    template <typename F>
    void change(const std::string& serial, F f)
    {
        // Edits a copy, which takes effect only when it is handed back through setLightBox.
        auto b = box(serial);
        f(b);
        world_->setLightBox(b);
    }

    // The commands sent since the journal was last started, in order.
    std::vector<std::string> writes() { return journal_.argsOf("FT_Write"); }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    twqz_test::SimJournal journal_;
};

} // namespace

// Follows one session from open to release. Results are checked at three levels: what the calls
// return, what the simulated box holds, and which driver calls were made with which arguments.
TEST_F(LinkD2xxTest, OpensABoxWithTheLinkSettingsAndSpeaksTheProtocolByteForByte)
{
    install();
    // Drops the waits recorded so far, so that the next take holds only those of the open.
    tw_.takeWaits();
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    EXPECT_TRUE(
        journal_.inOrder({"FT_ListDevices", "FT_Open 0", "FT_SetBaudRate 19200", "FT_SetDataCharacteristics 8 0 0",
                          "FT_Purge 3", "FT_SetTimeouts 1000 1000", "FT_GetDeviceInfo", "FT_Write <T>", "FT_Read 3"}));
    EXPECT_EQ(tw_.takeWaits(), std::vector<double>{10.0}) << "10 ms before each write";
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "USB1");
    EXPECT_STREQ(JUSTBoothLink2GetDescription(), "Light Box");
    EXPECT_EQ(JUSTBoothLink2GetType(), 5);
    EXPECT_NE(JUSTBoothLink2GetID(), 0);
    EXPECT_EQ(JUSTBoothLink2GetFlags(), 0);
    EXPECT_EQ(JUSTBoothLink2GetLocId(), 0);
    EXPECT_NE(JUSTBoothLink2GetftHandle(), nullptr);

    JUSTBoothLink2Connect c{7};
    EXPECT_EQ(JUSTBoothLink2CheckConnect(&c), 0);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(JUSTBoothLink2RemoteMode(), 0);
    EXPECT_EQ(JUSTBoothLink2RemoteMode(), 0) << "known remote: nothing sent";
    EXPECT_TRUE(box("USB1").remote);
    // Both values are clamped to 0..100, so 150 and -3 become 100 and 0, sent as three digits each
    // in "<H100000>".
    EXPECT_EQ(JUSTBoothLink2SetBrightness(150, -3), 0);
    EXPECT_EQ(box("USB1").brightness1, 100);
    EXPECT_EQ(box("USB1").brightness2, 0);
    // Starting from -1 would reveal an output that was not written, since 0 is one of the expected
    // readings.
    int b1 = -1, b2 = -1, c1 = -1, c2 = -1;
    EXPECT_EQ(JUSTBoothLink2GetBrightness(&b1, &b2), 0);
    EXPECT_EQ(JUSTBoothLink2GetCounter1(&c1), 0);
    EXPECT_EQ(JUSTBoothLink2GetCounter2(&c2), 0);
    EXPECT_EQ(std::vector<int>({b1, b2, c1, c2}), std::vector<int>({100, 0, 123, 4567}));
    // One command carries both values, so setting one needs a status exchange to learn the other:
    // 30 with the present 0 gives "<H030000>", then 60 with the present 30 gives "<H030060>".
    EXPECT_EQ(JUSTBoothLink2SetBrightness1(30), 0);
    EXPECT_EQ(JUSTBoothLink2SetBrightness2(60), 0);
    EXPECT_EQ(JUSTBoothLink2ReleaseDevice(), 0);
    EXPECT_FALSE(box("USB1").remote) << "released into normal operation";
    // The second "<T>" comes from CheckConnect. Of the five "<S>" in a row, two belong to
    // GetBrightness, two to the counters and the last to SetBrightness1; the later one belongs to
    // SetBrightness2.
    EXPECT_EQ(writes(), std::vector<std::string>({"<T>", "<T>", "<R>", "<H100000>", "<S>", "<S>", "<S>", "<S>", "<S>",
                                                  "<H030000>", "<S>", "<H030060>", "<N>"}));
    // A connection test reads 3 bytes and a status reply 22, which makes two of the first and six
    // of the second. The mode and brightness commands read nothing back.
    EXPECT_EQ(journal_.argsOf("FT_Read"), std::vector<std::string>({"3", "3", "22", "22", "22", "22", "22", "22"}));
    EXPECT_EQ(journal_.count("FT_Close"), 1);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "");
    EXPECT_EQ(JUSTBoothLink2GetftHandle(), nullptr);
}

// The mode is unknown after an open, so the release has to send "<N>" there as well as after
// remote mode. In the last case the single "<N>" comes from the call before, and the release adds
// none.
TEST_F(LinkD2xxTest, ReleasingSendsNormalModeUnlessTheModeIsKnownToBeNormal)
{
    struct Case {
        const char* name;
        int (*before)();
        std::vector<std::string> writes;
    } cases[] = {
        {"unknown after the open", nullptr, {"<T>", "<N>"}},
        {"remote", [] { return JUSTBoothLink2RemoteMode(); }, {"<T>", "<R>", "<N>"}},
        {"normal", [] { return JUSTBoothLink2NormalMode(); }, {"<T>", "<N>"}},
    };
    for (const Case& c : cases) {
        install();
        ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0) << c.name;
        if (c.before) {
            ASSERT_EQ(c.before(), 0) << c.name;
        }
        JUSTBoothLink2ReleaseDevice();
        EXPECT_EQ(writes(), c.writes) << c.name;
    }
}

TEST_F(LinkD2xxTest, TheCountIsTheLargerEnumerationAndFailsOnlyWhenBothFail)
{
    // The count is taken once directly and again inside SetDevice, so a fault on the first call
    // alone would not last through a case.
    std::string failList;
    for (int call = 1; call <= 3; ++call)
        failList += R"(<fault function="FT_ListDevices" call=")" + std::to_string(call) + R"(" code="4"/>)";
    // The setDevice column tells the two failures apart: 2 when nothing was counted, 1 when
    // something was counted but could not be opened or when the count itself failed. With only the
    // D2XX count failing, the two ports supply the count, and index 0 still opens the USB box.
    struct Case {
        const char* name;
        bool usb;
        std::size_t ports;
        bool listFails;
        int result, count, setDevice;
    } cases[] = {
        {"USB boxes only", true, 0, false, 0, 2, 0},       {"more ports than USB boxes", true, 3, false, 0, 3, 0},
        {"ports, no converter", false, 2, false, 0, 2, 1}, {"D2XX count fails, ports", true, 2, true, 0, 2, 0},
        {"nothing at all", false, 0, false, 0, 0, 2},      {"both enumerations fail", true, 0, true, 1, -5, 1},
    };
    for (const Case& c : cases) {
        install({}, c.listFails ? failList : "");
        if (!c.usb)
            for (const char* s : {"USB1", "USB2"})
                world_->setPlugged(s, false);
        // Ports that lead nowhere: counted, and failing to open.
        std::vector<std::string> ports;
        for (std::size_t i = 0; i < c.ports; ++i)
            ports.push_back(tw_.root() + "/cu.usbserial-NONE" + std::to_string(i));
        jbl::SerialPortList::setOverride(ports);
        // A value no count can take: it stays -5 when both enumerations fail, because the function
        // returns before writing it.
        int32_t count = -5;
        EXPECT_EQ(JUSTBoothLink2GetNumDevice(&count), c.result) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(JUSTBoothLink2SetDevice(0), c.setDevice) << c.name;
        // Without this, the next case's SetDevice(0) would find the same index current and return
        // 0 at once.
        JUSTBoothLink2ReleaseDevice();
    }
}

TEST_F(LinkD2xxTest, SelectingKeepsTheCurrentBoxForItsOwnIndexAndForABadOne)
{
    install();
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    // Started again so that the counts below leave out the first open.
    journal_.start();
    EXPECT_EQ(JUSTBoothLink2SetDevice(0), 0);
    EXPECT_EQ(journal_.count("FT_Open") + journal_.count("FT_Close") + journal_.count("FT_ListDevices"), 0)
        << "its own index: nothing reopened, not even counted";
    // With two boxes, 2 is the first index past the end. The range check comes before the release,
    // so the current box survives each of these.
    for (int bad : {2, -1, 1000}) {
        EXPECT_EQ(JUSTBoothLink2SetDevice(bad), 1) << bad;
        EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "USB1") << bad;
    }
    EXPECT_EQ(journal_.count("FT_Close"), 0);
    JUSTBoothLink2Connect c{1};
    EXPECT_EQ(JUSTBoothLink2CheckConnect(&c), 0) << "the box is still open";

    ASSERT_EQ(JUSTBoothLink2SetDevice(1), 0);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "USB2");
    // The new box is opened only after the old one has had its mode command and been closed. "<N>"
    // is sent because the mode was still unknown.
    EXPECT_TRUE(journal_.inOrder({"FT_Write <N>", "FT_Close", "FT_Open 1"})) << "the first box released first";
}

// The serial fallback has no port to try here, so a failure of the USB open decides the result of
// SetDevice.
TEST_F(LinkD2xxTest, EveryFailingStepOfTheOpenLeavesNoBoxAndClosesTheDevice)
{
    const char* steps[] = {"FT_Open",  "FT_SetBaudRate", "FT_SetDataCharacteristics",
                           "FT_Purge", "FT_SetTimeouts", "FT_GetDeviceInfo",
                           "FT_Write", "FT_Read"};
    for (const char* step : steps) {
        // Only the first call of the function fails, so the second SetDevice in the same world
        // gets through. It would not if the failed attempt had left the device open.
        install({}, std::string(R"(<fault function=")") + step + R"(" call="1" code="4"/>)");
        EXPECT_EQ(JUSTBoothLink2SetDevice(0), 1) << step;
        EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "") << step;
        EXPECT_EQ(JUSTBoothLink2SetDevice(0), 0) << step << ": the device opens once the fault is past";
        JUSTBoothLink2ReleaseDevice();
    }
    // A box that answers the connection test wrongly is never made current.
    for (const char* reply : {"garbage", "short", "silent"}) {
        // Here the driver calls carry no fault; the box's answer alone makes the open fail.
        install({{"reply", reply}});
        EXPECT_EQ(JUSTBoothLink2SetDevice(0), 1) << reply;
        EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "") << reply;
    }
}

// Brightness reads are tried five times, and a setter that cannot learn the other value sends no
// brightness command at all.
TEST_F(LinkD2xxTest, AFailedStatusReadIsRetriedFiveTimesAndNothingIsSetWithoutIt)
{
    for (const char* reply : {"short", "garbage", "silent"}) {
        install();
        ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0) << reply;
        // Spoiled only after the open, since the connection test would otherwise refuse the box.
        change("USB1", [&](twqz::sim::LightBoxSpec& b) { twqz::sim::LightBoxSpec::replyFromName(reply, &b.reply); });
        journal_.start();
        tw_.takeWaits();
        int b1 = 77;
        EXPECT_EQ(JUSTBoothLink2GetBrightness1(&b1), 1) << reply;
        EXPECT_EQ(b1, 77) << reply << ": untouched";
        EXPECT_EQ(writes(), std::vector<std::string>(5, "<S>")) << reply;
        // Each try: 10 ms before the write, the read time-out where the reply fell short, 200 ms after.
        std::vector<double> oneTry = {10, 1000, 200};
        // A garbage reply has its full length, so the read ends without a time-out and only its
        // content is refused.
        if (std::string(reply) == "garbage")
            oneTry = {10, 200};
        std::vector<double> expected;
        for (int i = 0; i < 5; ++i)
            expected.insert(expected.end(), oneTry.begin(), oneTry.end());
        // Five tries give 15 waits for a short or silent reply and 10 for garbage. The 200 ms
        // pause follows the last failure too.
        EXPECT_EQ(tw_.takeWaits(), expected) << reply;

        journal_.start();
        EXPECT_EQ(JUSTBoothLink2SetBrightness1(50), 1) << reply;
        EXPECT_EQ(JUSTBoothLink2SetBrightness2(50), 1) << reply;
        // Unlike the brightness read, which left b1 at 77, a failed counter read sets its output
        // to 0.
        EXPECT_EQ(JUSTBoothLink2GetCounter1(&b1), 1) << reply;
        EXPECT_EQ(b1, 0) << reply << ": a status exchange clears its output";
        for (const std::string& w : writes())
            EXPECT_EQ(w, "<S>") << reply << ": nothing but status requests";
        // The box still holds the brightness it was installed with.
        EXPECT_EQ(box("USB1").brightness1, 40) << reply;
        int b2 = 5;
        EXPECT_EQ(JUSTBoothLink2GetBrightness(&b1, &b2), 1) << reply;
        EXPECT_EQ(b2, 5) << reply;
    }
}

TEST_F(LinkD2xxTest, ABoxUnpluggedMidExchangeGivesFailuresAndCanStillBeReleased)
{
    install();
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    ASSERT_EQ(JUSTBoothLink2RemoteMode(), 0);
    // Unplugged while the mode is known to be remote, so the normal mode call below has to send a
    // command and fails on it.
    world_->setPlugged("USB1", false);
    int v = 3;
    JUSTBoothLink2Connect c{0};
    EXPECT_EQ(JUSTBoothLink2GetBrightness1(&v), 1);
    EXPECT_EQ(JUSTBoothLink2GetCounter2(&v), 1);
    EXPECT_EQ(JUSTBoothLink2SetBrightness(10, 10), 1);
    EXPECT_EQ(JUSTBoothLink2CheckConnect(&c), 1);
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(JUSTBoothLink2NormalMode(), 1);
    EXPECT_EQ(JUSTBoothLink2RemoteMode(), 1) << "the failed mode command left the mode unknown: sent again";
    // One from before the unplugging and one after. Had the mode still counted as remote, the
    // second call would have returned 0 without sending.
    EXPECT_EQ(journal_.count("FT_Write", "<R>"), 2);
    // The release reports success and closes the handle although its mode command cannot reach the
    // box.
    EXPECT_EQ(JUSTBoothLink2ReleaseDevice(), 0);
    EXPECT_EQ(journal_.count("FT_Close"), 1);
}

TEST_F(LinkD2xxTest, WithNoBoxEveryCallFailsOrAnswersEmpty)
{
    install();
    int v = 9, w = 9;
    JUSTBoothLink2Connect c{9};
    // The list makes all the calls, in order, before the first result is checked.
    for (int r : {JUSTBoothLink2RemoteMode(), JUSTBoothLink2NormalMode(), JUSTBoothLink2SetBrightness(1, 1),
                  JUSTBoothLink2SetBrightness1(1), JUSTBoothLink2SetBrightness2(1), JUSTBoothLink2GetBrightness(&v, &w),
                  JUSTBoothLink2GetBrightness1(&v), JUSTBoothLink2GetBrightness2(&v), JUSTBoothLink2GetCounter1(&v),
                  JUSTBoothLink2GetCounter2(&v), JUSTBoothLink2CheckConnect(&c)})
        EXPECT_EQ(r, 1);
    // Without a box the call does not reach the code that clears an output, so v keeps its 9,
    // unlike after a failed counter read on an open box.
    EXPECT_EQ(v, 9);
    EXPECT_EQ(c.status, 9);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "");
    EXPECT_STREQ(JUSTBoothLink2GetDescription(), "");
    EXPECT_EQ(JUSTBoothLink2GetType() + JUSTBoothLink2GetID() + JUSTBoothLink2GetFlags(), 0);
    EXPECT_EQ(JUSTBoothLink2GetftHandle(), nullptr);
    EXPECT_EQ(JUSTBoothLink2ReleaseDevice(), 0);
    EXPECT_EQ(journal_.count("FT_Write"), 0);
    // Null outputs with a box.
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    // A null output gives 1 instead of being written through.
    EXPECT_EQ(JUSTBoothLink2GetBrightness1(nullptr), 1);
    EXPECT_EQ(JUSTBoothLink2GetCounter1(nullptr), 1);
    EXPECT_EQ(JUSTBoothLink2CheckConnect(nullptr), 1);
}
