// The driver library over the communication library: its table, its selection and the brightness as a fraction.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoothDriver/LightBox.h"
#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "PtyLightBox.h"
#include "sim/World.h"
#include "testworld/SimJournal.h"
#include "testworld/TestWorld.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;
using namespace std::string_literals;

namespace {

// The driver keeps its table, count and selection in globals that outlive a test, so the fixture
// resets the count and selection on both sides of each one. Tests then watch the box from outside,
// through the world's state and the bytes or calls that reached it.
class LightBoxDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty port list, a scan finds only the boxes a test sets up itself.
        jbl::SerialPortList::setOverride(std::vector<std::string>{});
        g_totalNumDev = 0;
        g_selectDevIndex = -1;
    }

    void TearDown() override
    {
        // The driver goes first, while its selection still names the box to return to normal mode.
        // The second release covers a box the communication library still holds after the driver
        // has dropped its selection, as a failed LightBoxSetDeviceByProduct leaves it.
        LightBoxReleaseDevice();
        JUSTBoothLink2ReleaseDevice();
        g_totalNumDev = 0;
        g_selectDevIndex = -1;
        jbl::SerialPortList::setOverride(std::nullopt);
    }

    // Boxes on USB, the journal on.
    void installUsb(const std::vector<std::pair<std::string, Attributes>>& boxes)
    {
        WorldBuilder b;
        b.journal();
        for (const auto& box : boxes)
            b.lightBox(box.first, "d2xx", box.second);
        world_ = tw_.install(b);
        journal_ = twqz_test::SimJournal(world_);
        journal_.start();
    }

    // A copy of the box's state at this moment, so call it again after each change. The serial
    // must be one the world has, as the result is dereferenced unchecked.
    twqz::sim::LightBoxSpec box(const std::string& serial) { return *world_->config()->lightBox(serial); }
    std::vector<std::string> writes() { return journal_.argsOf("FT_Write"); }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
    twqz_test::SimJournal journal_;
};

} // namespace

TEST_F(LightBoxDriverTest, ListsSelectsReadsSetsAndReleasesABoxOnASerialLine)
{
    WorldBuilder b;
    b.lightBox("ABCD", "serial", {{"brightness1", "50"}, {"brightness2", "1"}, {"counter1", "12"}, {"counter2", "34"}});
    world_ = tw_.install(b);
    PtyLightBox pty(world_, "ABCD", tw_.root(), "cu.usbserial-ABCD");
    jbl::SerialPortList::setOverride(std::vector<std::string>{pty.path()});

    EXPECT_EQ(LightBoxGetVersion(), 0x01010400);
    int32_t n = -1;
    ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
    EXPECT_EQ(n, 1);
    // Eight bytes are two commands of three characters, each with its NUL. The s suffix keeps the
    // NULs inside the expected string, where a plain literal would end at the first.
    EXPECT_EQ(pty.takeReceived(8), "<T>\0<N>\0"s) << "tested, then back to normal operation and closed";
    EXPECT_EQ(g_LightBoxInfos[0].productType, kLightBoxProductJUST);
    EXPECT_STREQ(g_LightBoxInfos[0].serialNumber, "ABCD");
    EXPECT_EQ(g_LightBoxInfos[0].index, 0);
    EXPECT_EQ(sizeof(LightBoxInfo), 28u);

    // The scan fills the table but selects nothing, so the getters still give their values for no
    // selection.
    EXPECT_EQ(LightBoxGetProductName(), 0);
    EXPECT_STREQ(LightBoxGetSerialNumber(), "");
    EXPECT_EQ(LightBoxGetDeviceIndex(), -1);
    EXPECT_EQ(LightBoxGetDeviceIndexInEachProcuct(), -1);
    ASSERT_EQ(LightBoxSetDevice(0), 0);
    EXPECT_STREQ(LightBoxGetSerialNumber(), "ABCD");
    EXPECT_EQ(LightBoxGetProductName(), kLightBoxProductJUST);
    EXPECT_EQ(LightBoxGetDeviceIndex(), 0);
    EXPECT_EQ(LightBoxGetDeviceIndexInEachProcuct(), 0);
    // LightBoxSetDevice releases the former selection first; with none there is nothing to send,
    // so no <N> comes before the test.
    EXPECT_EQ(pty.takeReceived(8), "<T>\0<R>\0"s);
    EXPECT_TRUE(box("ABCD").remote);

    double f = -1;
    ASSERT_EQ(LightBoxGetBrightness(&f), 0);
    EXPECT_DOUBLE_EQ(f, 0.50);
    ASSERT_EQ(LightBoxSetBrightness(0.456), 0);
    // 0.456 * 100 + 0.5 is 46.1, cut to 46 and sent as 046, followed by 001 for the second
    // channel. The 14 bytes are 4 for the status request and 10 for the setting.
    EXPECT_EQ(pty.takeReceived(14), "<S>\0<H046001>\0"s) << "channel 2 always 1 %";

    ASSERT_EQ(LightBoxReleaseDevice(), 0);
    EXPECT_EQ(pty.takeReceived(4), "<N>\0"s);
    // The driver calls both normal mode and release, and the second must not repeat the command.
    EXPECT_EQ(pty.takeReceived(), "") << "one <N> only";
    EXPECT_FALSE(box("ABCD").remote);
    EXPECT_EQ(LightBoxReleaseDevice(), 1);
    EXPECT_EQ(LightBoxGetDeviceIndex(), -1);
}

TEST_F(LightBoxDriverTest, ACandidateThatDoesNotAnswerIsLeftOutOfTheTable)
{
    installUsb({{"DEAD", {{"reply", "silent"}}}, {"LIVE", {}}});
    LightBoxInitializeDeviceInfos();
    EXPECT_STREQ(g_LightBoxInfos[1].serialNumber, "NOT SELECTED");
    EXPECT_STREQ(g_LightBoxInfos[127].serialNumber, "NOT SELECTED");

    int32_t n = -1;
    ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(g_LightBoxInfos[0].serialNumber, "LIVE");
    // The table position and the device index differ here: DEAD took device index 0 but no entry,
    // so LIVE is entry 0 with index 1.
    EXPECT_EQ(g_LightBoxInfos[0].index, 1);
    EXPECT_STREQ(g_LightBoxInfos[1].serialNumber, "NOT SELECTED") << "entries behind the count are kept";
    EXPECT_EQ(JUSTBoothLink2GetSerialNumber(), std::string()) << "a scan leaves no box open";

    // By product and index within it.
    ASSERT_EQ(LightBoxSetDeviceByProduct(kLightBoxProductJUST, 1), 0);
    EXPECT_STREQ(LightBoxGetSerialNumber(), "LIVE");
    EXPECT_EQ(LightBoxGetDeviceIndexInEachProcuct(), 1);
    EXPECT_TRUE(box("LIVE").remote);

    // No match clears the selection and leaves the box as it was.
    EXPECT_EQ(LightBoxSetDeviceByProduct(kLightBoxProductJUST, 0), 2);
    // Only the driver's selection is reset; the communication library is not called, so it still
    // has LIVE open in remote operation.
    EXPECT_EQ(LightBoxGetDeviceIndex(), -1);
    EXPECT_TRUE(box("LIVE").remote);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "LIVE");
}

TEST_F(LightBoxDriverTest, BadIndexesAndAnEmptyTableAreRefused)
{
    installUsb({{"LIVE", {}}});
    EXPECT_EQ(LightBoxGetNumDevice(nullptr), 1);
    EXPECT_TRUE(journal_.functions("FT_").empty()) << "nothing scanned";

    // An empty table: its first entry is tried, and there is none.
    EXPECT_EQ(LightBoxSetDeviceByProduct(kLightBoxProductJUST, 0), 1);
    // The direct call reports the bad index as 2, while LightBoxSetDeviceByProduct turns the same
    // refusal into 1.
    EXPECT_EQ(LightBoxSetDevice(0), 2);
    EXPECT_EQ(LightBoxReleaseDevice(), 1);
    double f = -1;
    EXPECT_EQ(LightBoxGetBrightness(&f), 1);
    EXPECT_EQ(f, -1) << "nothing written with no selection";
    EXPECT_EQ(LightBoxSetBrightness(0.5), 1);
    EXPECT_EQ(LightBoxUpBrightness(1), 1);

    int32_t n = 0;
    ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
    ASSERT_EQ(LightBoxSetDevice(0), 0);
    for (int32_t index : {1, -1}) {
        // The range check comes before the release of the old selection, so a bad index costs
        // nothing.
        EXPECT_EQ(LightBoxSetDevice(index), 2) << index;
        EXPECT_EQ(LightBoxGetDeviceIndex(), 0) << "the selection stays open";
    }
    EXPECT_EQ(LightBoxGetBrightness(nullptr), 1);
    EXPECT_EQ(LightBoxSetBrightness(std::nan("")), 1);

    // An entry of a type the driver cannot open.
    ASSERT_EQ(LightBoxReleaseDevice(), 0);
    g_LightBoxInfos[0].productType = 7;
    // Type 7 passes the range check and is refused only after the old selection would have been
    // released, so unlike a bad index this failure leaves nothing selected.
    EXPECT_EQ(LightBoxSetDevice(0), 1);
    EXPECT_EQ(LightBoxGetDeviceIndex(), -1);
    // The table is global and SetUp does not reset its entries, so the type is put back.
    g_LightBoxInfos[0].productType = kLightBoxProductJUST;
}

TEST_F(LightBoxDriverTest, SetsTheBrightnessInWholePercent)
{
    // start and expected are percentages. The lambdas capture nothing, which lets them convert to
    // the plain function pointer.
    struct Case {
        const char* what;
        int start;
        int32_t (*change)();
        int expected;
    } cases[] = {
        {"0.456 rounds up", 50, [] { return LightBoxSetBrightness(0.456); }, 46},
        {"0.454 rounds down", 50, [] { return LightBoxSetBrightness(0.454); }, 45},
        {"1.2 is clamped", 50, [] { return LightBoxSetBrightness(1.2); }, 100},
        {"-0.3 is clamped", 50, [] { return LightBoxSetBrightness(-0.3); }, 0},
        {"up 10 from 95 is clamped", 95, [] { return LightBoxUpBrightness(10); }, 100},
        {"down 3 from 40", 40, [] { return LightBoxDownBrightness(3); }, 37},
        {"down the lowest int", 40, [] { return LightBoxDownBrightness(INT32_MIN); }, 100},
        {"up the highest int", 40, [] { return LightBoxUpBrightness(INT32_MAX); }, 100},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh world with its own start value. The second channel begins at 80
        // so that the 1 % written along with every setting shows.
        installUsb({{"LIVE", {{"brightness1", std::to_string(c.start)}, {"brightness2", "80"}}}});
        int32_t n = 0;
        ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
        ASSERT_EQ(LightBoxSetDevice(0), 0);
        EXPECT_EQ(c.change(), 0) << c.what;
        // -0.3 becomes -29.5, is cut to -29, limited to -1 by the driver and to 0 by the library.
        // Going down by the lowest int adds 2147483648 to 40 in 64 bits, which is limited to 101
        // and then to 100; in 32 bits the negation would overflow.
        EXPECT_EQ(box("LIVE").brightness1, c.expected) << c.what;
        EXPECT_EQ(box("LIVE").brightness2, 1) << c.what;
        LightBoxReleaseDevice();
    }
}

TEST_F(LightBoxDriverTest, AFailedReadWritesNothing)
{
    installUsb({{"LIVE", {{"brightness1", "40"}}}});
    int32_t n = 0;
    ASSERT_EQ(LightBoxGetNumDevice(&n), 0);
    ASSERT_EQ(LightBoxSetDevice(0), 0);
    auto b = box("LIVE");
    // Replies are cut short only now, because the scan and the selection above need a box that
    // answers.
    b.reply = twqz::sim::LightBoxSpec::Reply::Short;
    world_->setLightBox(b);
    // Started again so that the writes counted below leave out those of the scan and the
    // selection.
    journal_.start();
    double f = -1;
    EXPECT_EQ(LightBoxGetBrightness(&f), 1);
    // With a box selected the result is cleared before the read, so a failure leaves 0.0; with no
    // selection it is left untouched.
    EXPECT_EQ(f, 0.0);
    EXPECT_EQ(LightBoxUpBrightness(5), 1);
    // Two calls of five tries make the ten requests. Moving the brightness starts from the value
    // read, so when that read fails it returns before any <H> command is sent.
    EXPECT_EQ(writes(), std::vector<std::string>(10, "<S>")) << "five tries each, no setting";
    EXPECT_EQ(box("LIVE").brightness1, 40);
}
