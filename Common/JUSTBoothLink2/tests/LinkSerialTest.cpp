// The communication library over a real serial line: a pseudo-terminal with a simulated box on its far side.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "JUSTBoothLink2/JUSTBoothLink2.h"
#include "JUSTBoothLink2/SerialPortList.h"
#include "PtyLightBox.h"
#include "sim/World.h"
#include "testworld/TestWorld.h"

using twqz_test::Attributes;
using twqz_test::WorldBuilder;
using namespace std::string_literals;

namespace {

// Runs the library against a pseudo-terminal whose path is put in the port list. With no box on
// USB, the D2XX open fails and the index falls through to the serial port.
class LinkSerialTest : public ::testing::Test {
protected:
    // Box ABCD on a serial port (brightness 40 and 7, counters 123 and 4567); no box on USB.
    void SetUp() override
    {
        WorldBuilder b;
        b.lightBox("ABCD", "serial",
                   {{"brightness1", "40"}, {"brightness2", "7"}, {"counter1", "123"}, {"counter2", "4567"}});
        world_ = tw_.install(b);
    }

    void TearDown() override
    {
        // Comes after the test body, whose local PtyLightBox is gone by then, so a box still open
        // is released onto a line without a far side.
        JUSTBoothLink2ReleaseDevice();
        jbl::SerialPortList::setOverride(std::nullopt);
    }

    std::unique_ptr<PtyLightBox> plugIn(const std::string& linkName,
                                        PtyLightBox::Behaviour behaviour = PtyLightBox::Behaviour::Answer)
    {
        auto box = std::make_unique<PtyLightBox>(world_, "ABCD", tw_.root(), linkName, behaviour);
        // Replaces the whole list, so a second call hides the first port unless the test sets the
        // list itself. The caller keeps the returned box for as long as its port is to answer.
        jbl::SerialPortList::setOverride(std::vector<std::string>{box->path()});
        return box;
    }

    void setReply(const char* reply)
    {
        // Works on the world the simulated box shares, so the reply can be changed while the port
        // is open.
        auto b = *world_->config()->lightBox("ABCD");
        twqz::sim::LightBoxSpec::replyFromName(reply, &b.reply);
        world_->setLightBox(b);
    }

    twqz_test::TestWorld tw_;
    std::shared_ptr<twqz::sim::World> world_;
};

double secondsOf(const std::function<void()>& f)
{
    // Measures real time, because the reply deadline runs on the steady clock.
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST_F(LinkSerialTest, OpensThePortAndSendsEachCommandWithANulAfterIt)
{
    auto box = plugIn("cu.usbserial-ABCD");
    int32_t count = 0;
    ASSERT_EQ(JUSTBoothLink2GetNumDevice(&count), 0);
    EXPECT_EQ(count, 1);
    tw_.takeWaits();
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    // The s suffix keeps the embedded NUL; a plain literal would be cut off at it.
    EXPECT_EQ(box->takeReceived(), "<T>\0"s);
    EXPECT_EQ(tw_.takeWaits(), std::vector<double>{50.0}) << "50 ms after each write";
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "ABCD");
    // A serial open fills in only the serial number, so description, type and ID keep their
    // initial values.
    EXPECT_STREQ(JUSTBoothLink2GetDescription(), "");
    EXPECT_EQ(JUSTBoothLink2GetType(), 0);
    EXPECT_EQ(JUSTBoothLink2GetID(), 0);
    EXPECT_EQ(JUSTBoothLink2GetftHandle(), nullptr);

    ASSERT_EQ(JUSTBoothLink2RemoteMode(), 0);
    ASSERT_EQ(JUSTBoothLink2SetBrightness(150, -3), 0);
    int b1 = -1, b2 = -1, c2 = -1;
    ASSERT_EQ(JUSTBoothLink2GetBrightness(&b1, &b2), 0);
    ASSERT_EQ(JUSTBoothLink2GetCounter2(&c2), 0);
    EXPECT_EQ(std::vector<int>({b1, b2, c2}), std::vector<int>({100, 0, 4567}));
    JUSTBoothLink2Connect c{1};
    ASSERT_EQ(JUSTBoothLink2CheckConnect(&c), 0);
    EXPECT_EQ(c.status, 0);
    ASSERT_EQ(JUSTBoothLink2ReleaseDevice(), 0);
    // Seven commands, each with its NUL: the three "<S>" are two for GetBrightness and one for the
    // counter, and "<N>" comes from the release. Seven writes also make the seven waits of 50 ms.
    const std::string sent = "<R>\0<H100000>\0<S>\0<S>\0<S>\0<T>\0<N>\0"s;
    EXPECT_EQ(box->takeReceived(sent.size()), sent);
    EXPECT_EQ(tw_.takeWaits(), std::vector<double>(7, 50.0));
    EXPECT_FALSE(world_->config()->lightBox("ABCD")->remote);

    // The port was let go: it opens again.
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    EXPECT_EQ(box->takeReceived(), "<T>\0"s);
}

TEST_F(LinkSerialTest, TheSerialNumberIsWhatFollowsTheLastDash)
{
    // The last dash counts, even with others in the name or a directory, and nothing after it
    // gives an empty serial. Without a dash the path itself is used, cut to 15 characters, as
    // "/dev/serial/usb" shows.
    struct Case {
        const char* path;
        const char* serial;
    } cases[] = {
        {"/tmp/x/cu.usbserial-ABCD", "ABCD"},
        {"/tmp/x/cu.usbserial-", ""},
        {"/tmp/a-b/cu.usbserial-12-XY", "XY"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/usbserial0123", "/dev/serial/usb"},
        {"/tmp/cu.usbserial-0123456789ABCDEFGH", "0123456789ABCDE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jbl::SerialPortList::serialOf(c.path), c.serial) << c.path;

    // An empty serial number does not keep a port from opening.
    auto box = plugIn("cu.usbserial-");
    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "");
}

TEST_F(LinkSerialTest, BluetoothAndRfcommPortsAreCountedButNeverOpened)
{
    auto bluetooth = plugIn("cu.Bluetooth-Incoming-Port");
    auto rfcomm = plugIn("rfcomm0");
    // A port whose link leads to an rfcomm node is refused as well.
    const std::string node = tw_.root() + "/rfcomm7";
    // An ordinary file will do, since only the name the link resolves to is tested.
    std::ofstream(node).put('x');
    const std::string linked = tw_.root() + "/cu.usbserial-LINK";
    ASSERT_EQ(::symlink(node.c_str(), linked.c_str()), 0);
    jbl::SerialPortList::setOverride(std::vector<std::string>{bluetooth->path(), rfcomm->path(), linked});
    int32_t count = 0;
    ASSERT_EQ(JUSTBoothLink2GetNumDevice(&count), 0);
    EXPECT_EQ(count, 3);
    // All three indexes pass the range check and are refused before the port is opened, so the
    // boxes receive nothing.
    for (int index : {0, 1, 2})
        EXPECT_EQ(JUSTBoothLink2SetDevice(index), 1) << index;
    EXPECT_EQ(bluetooth->takeReceived(), "");
    EXPECT_EQ(rfcomm->takeReceived(), "");
    // The name decides here, whether or not the node exists on the machine.
    EXPECT_TRUE(jbl::SerialPortList::isBluetooth("/dev/rfcomm0"));
    EXPECT_FALSE(jbl::SerialPortList::isBluetooth("/dev/ttyUSB0"));
}

TEST_F(LinkSerialTest, ABoxThatAnswersWronglyIsNeverMadeCurrent)
{
    for (const char* reply : {"garbage", "short", "silent"}) {
        auto box = plugIn("cu.usbserial-ABCD");
        setReply(reply);
        EXPECT_EQ(JUSTBoothLink2SetDevice(0), 1) << reply;
        EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "") << reply;
        // The failed open released the port, putting the box back to normal on the way.
        EXPECT_EQ(box->takeReceived(8), "<T>\0<N>\0"s) << reply;
        // The world outlasts this turn's box, so the reply is put back for the next one.
        setReply("ok");
    }
}

TEST_F(LinkSerialTest, AReplyThatStopsTricklesOrHangsUpFailsWithinItsDeadline)
{
    // The special behaviours act on the status request only, so the open still passes its
    // connection test.
    struct Case {
        const char* name;
        PtyLightBox::Behaviour behaviour;
        const char* reply;
    } cases[] = {
        {"stops mid-reply", PtyLightBox::Behaviour::Answer, "short"},
        {"garbage", PtyLightBox::Behaviour::Answer, "garbage"},
        {"trickles a byte every 300 ms", PtyLightBox::Behaviour::TrickleStatus, "ok"},
        {"hangs up", PtyLightBox::Behaviour::HangUpOnStatus, "ok"},
    };
    for (const Case& c : cases) {
        auto box = plugIn("cu.usbserial-ABCD", c.behaviour);
        setReply("ok");
        ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0) << c.name;
        setReply(c.reply);
        int v = 5;
        double s = secondsOf([&] { EXPECT_EQ(JUSTBoothLink2GetCounter1(&v), 1) << c.name; });
        // Leaves room above the 1000 ms deadline and the wait after the write, but not for a
        // second full exchange. A 22-byte reply at 300 ms a byte would otherwise take over 6 s.
        EXPECT_LT(s, 1.8) << c.name << ": one reply, about a second at most";
        EXPECT_EQ(v, 0) << c.name;
        // The release ignores the result of its mode command, so it gives 0 even after a hang-up.
        EXPECT_EQ(JUSTBoothLink2ReleaseDevice(), 0) << c.name;
    }
}

TEST_F(LinkSerialTest, OneIndexNamesTheUsbBoxFirstAndThenThePortOfThatNumber)
{
    WorldBuilder b;
    b.lightBox("ABCD", "serial");
    b.lightBox("USB1", "d2xx");
    // Takes the place of the world from SetUp, and has to come before plugIn, which hands world_
    // to the box.
    world_ = tw_.install(b);
    auto box = plugIn("cu.usbserial-ABCD");
    // Port 0 leads nowhere, so index 1 reaches the real box. One USB box and two ports give a
    // count of 2.
    jbl::SerialPortList::setOverride(std::vector<std::string>{tw_.root() + "/cu.usbserial-GONE", box->path()});
    int32_t count = 0;
    ASSERT_EQ(JUSTBoothLink2GetNumDevice(&count), 0);
    EXPECT_EQ(count, 2);

    ASSERT_EQ(JUSTBoothLink2SetDevice(0), 0);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "USB1");
    EXPECT_NE(JUSTBoothLink2GetftHandle(), nullptr);
    ASSERT_EQ(JUSTBoothLink2SetDevice(1), 0) << "no USB device 1: serial port 1";
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "ABCD");
    EXPECT_EQ(JUSTBoothLink2GetftHandle(), nullptr);
    EXPECT_EQ(box->takeReceived(4), "<T>\0"s);
    // With USB box 0 gone and port 0 leading nowhere, index 0 opens nothing; the box was released first.
    world_->setPlugged("USB1", false);
    // The two ports still make the count 2, so index 0 passes the check and the current box is
    // released before either open is tried.
    EXPECT_EQ(JUSTBoothLink2SetDevice(0), 1);
    EXPECT_STREQ(JUSTBoothLink2GetSerialNumber(), "");
    EXPECT_EQ(box->takeReceived(4), "<N>\0"s);
}
