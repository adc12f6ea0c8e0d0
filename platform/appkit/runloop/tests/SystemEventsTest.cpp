// The simulated world as event source: plugged devices as USB arrivals and removals, display changes, posted
// notifications.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "appkit/NotificationCenter.h"
#include "appkit/RunLoop.h"
#include "appkit/SimEventBackend.h"
#include "appkit/SystemEvents.h"
#include "appkit/UsbRegistry.h"
#include "sim/World.h"
#include "sim/WorldConfig.h"
#include "testworld/TestWorld.h"

using namespace twqz::appkit;

namespace {

// The main run loop on a thread of its own, watching a private world.
class SystemEventsTest : public ::testing::Test {
protected:
    // attach() fills the registry before it returns, so a test finds the devices at once, whether
    // or not the loop thread has started yet.
    void SetUp() override
    {
        SystemEvents::Inst().attach();
        loop_ = std::thread([] { RunLoop::Main().run(); });
    }
    // The loop is joined before the detach, so no delivery is under way when the backend goes. The
    // registry outlives each test as a singleton, so the empty update clears its device list for
    // the next one.
    void TearDown() override
    {
        RunLoop::Main().stop();
        loop_.join();
        SystemEvents::Inst().detach();
        UsbRegistry::Inst().update({});
    }

    // The constructor runs before SetUp(), so the fresh world is in place by the time the backend
    // is created.
    SystemEventsTest() { sim_.useFresh(); }

    twqz_test::TestWorld sim_;
    std::thread loop_;
};

// Collects lines on the loop thread and lets the test wait for a count.
struct Collector {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
        changed.notify_all();
    }
    // The predicate is checked before waiting, so lines that are already there are not missed.
    // After 20 seconds it returns whatever has come, possibly fewer than n lines, so callers have
    // to check the result.
    std::vector<std::string> await(std::size_t n)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::seconds(20), [&] { return lines.size() >= n; });
        return lines;
    }
};

} // namespace

TEST_F(SystemEventsTest, PluggedDevicesOfTheWorldAreTheRegistrysDevices)
{
    auto devices = UsbRegistry::Inst().devices();
    ASSERT_EQ(devices.size(), 3u); // two monitors, one external sensor
    EXPECT_EQ(devices[0].path, "IOService:/sim/monitor/20000001");
    EXPECT_EQ(devices[0].numbers.at("idVendor"), kMakerUsbVendor);
    // The mask keeps the top two of the sixteen bits: bit 14 must be set and bit 15 clear, while
    // the lower fourteen may hold anything.
    EXPECT_EQ(devices[0].numbers.at("idProduct") & 0xC000, 0x4000);
    EXPECT_EQ(devices[2].numbers.at("idVendor"), kSimSensorUsbVendor);

    Collector seen;
    // The vendor is fixed and any product is accepted, so of the three devices the two monitors
    // match and the sensor does not.
    MatchingDictionary monitors{"IOUSBDevice", {{"idVendor", std::to_string(kMakerUsbVendor)}, {"idProduct", "*"}}};
    std::vector<UsbDevice> existing;
    std::uint64_t interest = 0;
    std::uint64_t matching = UsbRegistry::Inst().addMatchingNotification(
        monitors, [&](const UsbDevice& d) { seen.add("arrived " + d.path); }, &existing);
    ASSERT_NE(matching, 0u);
    ASSERT_EQ(existing.size(), 2u);
    // The first match is the monitor checked above as devices[0], the one that is unplugged below.
    interest = UsbRegistry::Inst().addInterestNotification(
        existing[0].path, [&](std::uint32_t message) { seen.add("message " + std::to_string(message)); });
    ASSERT_NE(interest, 0u);

    twqz::sim::World world(sim_.folder());
    world.setPlugged("20000001", false);
    // The registry compares the world's devices when the world folder changes: an unplug undone before
    // it has compared is never seen.
    EXPECT_EQ(seen.await(1).size(), 1u);
    world.setPlugged("20000001", true);
    // Unplugging reaches the interest subscription and plugging in again reaches the matching one,
    // so exactly one line of each is expected, in that order.
    EXPECT_EQ(seen.await(2), (std::vector<std::string>{"message " + std::to_string(UsbRegistry::kServiceIsTerminated),
                                                       "arrived IOService:/sim/monitor/20000001"}));
    UsbRegistry::Inst().removeInterestNotification(interest);
    UsbRegistry::Inst().removeMatchingNotification(matching);
    // A class other than IOUSBDevice or IOHIDDevice is refused, and so is interest in a path that
    // is not listed; both answer 0 and keep no callback, so passing null does no harm.
    EXPECT_EQ(UsbRegistry::Inst().addMatchingNotification({"IOFireWireDevice", {}}, nullptr, nullptr), 0u);
    EXPECT_EQ(UsbRegistry::Inst().addInterestNotification("IOService:/nothing", nullptr), 0u);
}

TEST_F(SystemEventsTest, PostedNotificationsAndDisplayChangesReachTheirObservers)
{
    Collector seen;
    int a = NotificationCenter::Workspace().addObserver(kSessionDidResignActiveNotification,
                                                        [&](const std::string& n) { seen.add("workspace " + n); });
    int b = NotificationCenter::Distributed().addObserver(kClockNotification,
                                                          [&](const std::string& n) { seen.add("distributed " + n); });
    int c = SystemEvents::Inst().addScreenObserver([&] { seen.add("screens"); });
    ASSERT_TRUE(SimEventBackend::Post("workspace", kSessionDidResignActiveNotification));
    // Posting succeeds although nobody observes such a centre; the event must add no line, which
    // the exact comparison below confirms.
    ASSERT_TRUE(SimEventBackend::Post("elsewhere", "Nothing"));
    // A centre name with a space and a notification name with a line break are refused when
    // posted, so neither reaches the queue.
    EXPECT_FALSE(SimEventBackend::Post("two words", "x"));
    EXPECT_FALSE(SimEventBackend::Post("workspace", "a\nb"));
    ASSERT_TRUE(SimEventBackend::Post("distributed", kClockNotification));
    EXPECT_EQ(seen.await(2), (std::vector<std::string>{"workspace SessionDidResignActive",
                                                       "distributed com.apple.MenuBarClock.ClockNotification"}));
    // The monitor leaves display 1: its EDID goes, the screens change.
    twqz::sim::World(sim_.folder()).setPlugged("20000001", false);
    // If the third line fails to come in time, the last one is still the clock notification and
    // the check fails.
    EXPECT_EQ(seen.await(3).back(), "screens");
    NotificationCenter::Workspace().removeObserver(a);
    NotificationCenter::Distributed().removeObserver(b);
    SystemEvents::Inst().removeScreenObserver(c);
}

TEST_F(SystemEventsTest, AnUnplugIsHeardWhenTheWorldChangesNotAtTheNextPoll)
{
    Collector seen;
    MatchingDictionary monitors{"IOUSBDevice", {{"idVendor", std::to_string(kMakerUsbVendor)}, {"idProduct", "*"}}};
    std::vector<UsbDevice> existing;
    // No arrival callback is needed: the subscription serves to list the monitors, and nothing is
    // plugged in while it stands.
    std::uint64_t matching = UsbRegistry::Inst().addMatchingNotification(monitors, nullptr, &existing);
    ASSERT_FALSE(existing.empty());
    std::uint64_t interest = UsbRegistry::Inst().addInterestNotification(
        existing[0].path, [&](std::uint32_t message) { seen.add("message " + std::to_string(message)); });
    twqz::sim::World(sim_.folder()).setPlugged("20000001", false);
    const auto start = std::chrono::steady_clock::now(); // the world file is in place now
    // await() alone would accept a delay of up to 20 seconds; the time check that follows is what
    // demands a prompt message.
    EXPECT_EQ(seen.await(1).size(), 1u);
    // A generous bound: the change is watched, so no polling period lies between it and the subscriber.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    UsbRegistry::Inst().removeInterestNotification(interest);
    UsbRegistry::Inst().removeMatchingNotification(matching);
}
