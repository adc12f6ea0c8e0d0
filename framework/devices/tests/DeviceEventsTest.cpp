// Device events over a real server: what a subscriber is told at once, on plugging and
// unplugging, on a sensor reconnect and on a screen change, and who waits while an update runs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "ServerFixture.h"
#include "SimWorld.h"
#include "TestClient.h"
#include "testworld/WorldBuilder.h"
#include "vora/ColorSensorManager.h"
#include "vora/DeviceNotificationManager.h"
#include "vora/ErrorCode.h"
#include "vora/MonitorManager.h"
#include "vora/ScreenManager.h"

namespace {

using devices_test::SimWorld;
using server_test::TestClient;
using Message = std::vector<std::string>;

const Message kVersionReply = {"Return", "Version", "ovframe", "65536"};
const Message kComplete = {"FlexRegisterDeviceNotificationComplete"};

// world_ is built with the fixture, before SetUp starts the server, so the device lists are filled
// by the time a client can subscribe.
class DeviceEvents : public server_test::ServerTest {
protected:
    void SetUp() override
    {
        port_ = start();
        ASSERT_NE(port_, 0);
    }
    // A HeldUpdate installs an attacher that captured its own address. The replacement has to be
    // in place before screens are detected again, which the next test's SimWorld does as it is
    // built.
    void TearDown() override
    {
        // Back to the monitors' own attacher, should a test have replaced it.
        vora::ScreenManager::Inst().setMonitorAttacher([](vora::ScreenManager& s, std::vector<vora::Monitor*>* c) {
            vora::MonitorManager::Inst().attachScreens(s, c);
        });
        ServerTest::TearDown();
    }
    // Uses EXPECT because ASSERT needs a void function: a failed connection or authorization is
    // recorded, and the test still gets its client.
    std::unique_ptr<TestClient> client()
    {
        std::unique_ptr<TestClient> c(new TestClient(port_));
        EXPECT_TRUE(c->connected());
        EXPECT_TRUE(c->authorize());
        return c;
    }
    // Subscribes and reads everything up to the confirmation.
    static std::vector<Message> subscribe(TestClient& c)
    {
        c.sendStrings({"FlexRegisterDeviceNotification"});
        return untilComplete(c);
    }
    // Stops at the completion or at an empty message and puts neither in the list, so a connection
    // that yields nothing more ends the loop too.
    static std::vector<Message> untilComplete(TestClient& c)
    {
        std::vector<Message> got;
        for (;;) {
            Message m = c.nextStrings();
            if (m.empty() || m == kComplete)
                break;
            got.push_back(m);
        }
        return got;
    }
    // Shows that no event is waiting: a stray one sent earlier would be read in place of the
    // version reply and fail the comparison.
    static void sync(TestClient& c)
    {
        c.sendStrings({"Version"});
        EXPECT_EQ(c.nextStrings(), kVersionReply);
    }

    SimWorld world_;
    unsigned short port_ = 0;
    vora::DeviceNotificationManager& events_ = vora::DeviceNotificationManager::Inst();
};

// The default world's monitors as the event reports them.
Message rk111(const std::string& screen)
{
    // The screen is the one field that varies: "0x0" while attached, empty while not. The order of
    // the items counts, because whole messages are compared.
    return {"AddedMonitor",
            "20000001",
            "RK111",
            screen,
            "PanelRevision|17|0|0|0",
            "NativeResolution|1920|1200|0|0",
            "InputSignal|2|0|0|0",
            "Brightness|1000|0|0|0",
            "Contrast|100|0|100|0",
            "Gain|0|1023|0|0",
            "Hue|-50|50|0|0",
            "Saturation|-50|50|0|0",
            "6ColorsControl|0|0|0|0",
            "3DLUT|0|0|0|0",
            "Matrix|1|0|0|0",
            "SystemChroma|0|0|0|0"};
}
const Message kRK122 = {"AddedMonitor",
                        "10000001",
                        "RK122",
                        "1920x0",
                        "PanelRevision|258|0|0|0",
                        "NativeResolution|3840|2160|0|0",
                        "InputSignal|2|0|0|0",
                        "Brightness|1000|0|0|0",
                        "Contrast|100|0|100|0",
                        "Gain|0|1023|0|0",
                        "Hue|-50|50|0|0",
                        "Saturation|-50|50|0|0",
                        "6ColorsControl|0|0|0|0",
                        "6ColorsLightness|-50|50|0|0",
                        "Sensor|1|3780|60|0",
                        "3DLUT|0|0|0|0",
                        "MediaEmu|0|0|0|0",
                        "SelfCalibration|0|0|0|0",
                        "SelfCalibrationScheduleV2|17|31|32|33|50|51|52|53",
                        "Matrix|3|0|0|0",
                        "SystemChroma|0|0|0|0"};

Message addedSensor(const vora::ColorSensor& s)
{
    return {"AddedColorSensor", std::to_string(s.getDeviceID()), s.getName(), std::to_string(s.getHandle())};
}

unsigned long sensorHandle() { return vora::ColorSensorManager::Inst().getColorSensors().at(0)->getHandle(); }

TEST_F(DeviceEvents, ASubscriberIsToldEveryMonitorAndSensorThenTheCompletion)
{
    auto a = client();
    auto sensors = vora::ColorSensorManager::Inst().getColorSensors();
    ASSERT_EQ(sensors.size(), 1u);
    const std::vector<Message> expected = {
        rk111("0x0"), kRK122, {"AddedColorSensor", "1", "Reference Colorimeter", std::to_string(sensorHandle())}};
    EXPECT_EQ(subscribe(*a), expected);
    // Subscribing again tells it all again.
    EXPECT_EQ(subscribe(*a), expected);
    sync(*a);
}

TEST_F(DeviceEvents, AMonitorWithoutFeaturesOrScreenCarriesThePanelRevisionAndAnEmptyScreen)
{
    twqz_test::WorldBuilder b = twqz_test::WorldBuilder::standard().timeScale(1);
    b.model(twqz_test::ModelSpec("RK101", R"(modes="colour" modeCount="1")")).monitor("30000001", "RK101", 0);
    // A second SimWorld replaces the fixture's world and detects the lists again. The server is
    // already running, but the subscription below reports the lists as they are then.
    SimWorld bare(b.xml());
    auto a = client();
    auto got = subscribe(*a);
    // Three monitors and one sensor; the added monitor follows the standard two, so it is at index
    // 2.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2], (Message{"AddedMonitor", "30000001", "RK101", "", "PanelRevision|0|0|0|0",
                               "NativeResolution|1920|1200|0|0", "InputSignal|2|0|0|0"}));
}

// A call that fails leaves its outputs alone: the item carries 0 (or the preset), and a
// failed resolution or signal query drops its item.
TEST_F(DeviceEvents, CapabilityValuesThatAFailedCallLeavesUnsetAreZero)
{
    const int failure = static_cast<int>(vora::kErrorGeneral),
              badArgument = static_cast<int>(vora::kErrorInvalidArgument);
    // Calls are counted per function and follow the monitor order, so call 1 of a query made for
    // both monitors is RK111's and call 2 is RK122's. The lightness, sensor position and schedule
    // items exist for RK122 alone, so there call 1 is already RK122's.
    const struct {
        const char* function;
        long call;
        int code;
    } faults[] = {
        {"DxCtrlGetPanelRevision", 1, failure},
        {"DxCtrlGetInputSignalMode", 1, failure},
        {"DxCtrlGetNativeResolution", 2, badArgument},
        {"DxCtrlGetInputSignalMode", 2, badArgument},
        {"DxCtrlGetRangeBrightnessForStep", 1, failure},
        {"DxCtrlGetRangeContrastForStep", 1, failure},
        {"DxCtrlGetRangeGain", 1, failure},
        {"DxCtrlGetRange6ColorsHue", 1, failure},
        {"DxCtrlGetRange6ColorsSaturation", 1, failure},
        {"DxCtrlGetColorMatrixCount", 1, failure},
        {"DxCtrlGetRange6ColorsLightness", 1, failure},
        {"DxCtrlGetSensorMeasurementPosition", 1, failure},
        {"DxCtrlEnumSupportedSelfCalibrationScheduleType", 1, failure},
    };
    // Counting starts when a fault is added, so the faults go in after the fixture's detection and
    // before the subscription that makes the calls.
    for (const auto& f : faults)
        world_.addFault(f.function, f.call, f.code);
    auto a = client();
    auto got = subscribe(*a);
    ASSERT_EQ(got.size(), 3u);
    // The general error on RK111's signal query removes the InputSignal item, while the failed
    // range queries keep theirs with zeros.
    EXPECT_EQ(got[0], (Message{"AddedMonitor", "20000001", "RK111", "0x0", "PanelRevision|0|0|0|0",
                               "NativeResolution|1920|1200|0|0", "Brightness|0|0|0|0", "Contrast|0|0|0|0",
                               "Gain|0|0|0|0", "Hue|0|0|0|0", "Saturation|0|0|0|0", "6ColorsControl|0|0|0|0",
                               "3DLUT|0|0|0|0", "Matrix|0|0|0|0", "SystemChroma|0|0|0|0"}));
    // The invalid-argument code, unlike the general error, keeps the item: the resolution shows
    // zeros and the signal its preset 2. Sensor keeps its leading 1 but loses 3780 and 60, and the
    // schedule item is left as a bare name with no values.
    EXPECT_EQ(got[1], (Message{"AddedMonitor",
                               "10000001",
                               "RK122",
                               "1920x0",
                               "PanelRevision|258|0|0|0",
                               "NativeResolution|0|0|0|0",
                               "InputSignal|2|0|0|0",
                               "Brightness|1000|0|0|0",
                               "Contrast|100|0|100|0",
                               "Gain|0|1023|0|0",
                               "Hue|-50|50|0|0",
                               "Saturation|-50|50|0|0",
                               "6ColorsControl|0|0|0|0",
                               "6ColorsLightness|0|0|0|0",
                               "Sensor|1|0|0|0",
                               "3DLUT|0|0|0|0",
                               "MediaEmu|0|0|0|0",
                               "SelfCalibration|0|0|0|0",
                               "SelfCalibrationScheduleV2",
                               "Matrix|3|0|0|0",
                               "SystemChroma|0|0|0|0"}));
}

TEST_F(DeviceEvents, UnpluggingAndPluggingAMonitorTellsEverySubscriber)
{
    auto a = client();
    auto b = client();
    subscribe(*a);
    subscribe(*b);
    auto both = [&](const Message& m) {
        EXPECT_EQ(a->nextStrings(), m);
        EXPECT_EQ(b->nextStrings(), m);
    };

    // Screens are updated before monitors here: the monitor is still listed then, so it first
    // loses its screen and is removed by the second update.
    SimWorld::simctl({"unplug", "20000001"});
    events_.updateScreen();
    both({"ChangedMonitorScreen", "20000001", "RK111", ""});
    events_.updateMonitor(0);
    both({"RemovedMonitor", "20000001", "RK111"});

    // Now the monitors go first, so the monitor is announced with an empty screen and gets "0x0"
    // from the screen update that follows.
    SimWorld::simctl({"plug", "20000001"});
    events_.updateMonitor(0);
    // The screens have not been re-detected yet.
    both(rk111(""));
    events_.updateScreen();
    both({"ChangedMonitorScreen", "20000001", "RK111", "0x0"});

    // Nothing changed: nothing is sent.
    events_.updateScreen();
    events_.updateMonitor(0);
    events_.updateColorSensor();
    // Reading the version reply next proves that none of the three updates queued a message.
    sync(*a);
    sync(*b);
}

TEST_F(DeviceEvents, AReconnectedSensorIsAddedWithANewHandleBeforeTheOldOneIsRemoved)
{
    auto a = client();
    auto b = client();
    subscribe(*a);
    subscribe(*b);
    const std::string old = std::to_string(sensorHandle());

    SimWorld::simctl({"unplug", "SIM000001"});
    // Enumerating between the two lets the library notice the gap, so the sensor comes back as a
    // new device.
    SimWorld::enumerateOnce();
    SimWorld::simctl({"plug", "SIM000001"});
    events_.updateColorSensor();
    auto now = vora::ColorSensorManager::Inst().getColorSensors().at(0);
    EXPECT_NE(std::to_string(now->getHandle()), old);
    for (auto* c : {a.get(), b.get()}) {
        EXPECT_EQ(c->nextStrings(), addedSensor(*now));
        EXPECT_EQ(c->nextStrings(), (Message{"RemovedColorSensor", old}));
    }

    SimWorld::simctl({"unplug", "SIM000001"});
    events_.updateColorSensor();
    for (auto* c : {a.get(), b.get()})
        EXPECT_EQ(c->nextStrings(), (Message{"RemovedColorSensor", std::to_string(now->getHandle())}));
    // An unsubscribed connection hears nothing.
    a->sendStrings({"FlexUnregisterDeviceNotification"});
    // Waits for the version reply, so that the unsubscription has been handled before the sensor
    // is plugged in again.
    sync(*a);
    SimWorld::simctl({"plug", "SIM000001"});
    events_.updateColorSensor();
    EXPECT_EQ(b->nextStrings()[0], "AddedColorSensor");
    // b has received the event by now, so the update has sent its messages, and a's next one being
    // the version reply shows that a was left out.
    sync(*a);
}

// The screens' attacher stands still until released, so the test sees an update in progress.
class HeldUpdate {
public:
    // Returns only when the update thread is inside the attacher, so a test that has built this
    // object knows the update is in progress. The attacher is installed before the thread starts,
    // or the update could run through the old one.
    HeldUpdate()
    {
        vora::ScreenManager::Inst().setMonitorAttacher([this](vora::ScreenManager& s, std::vector<vora::Monitor*>* c) {
            std::unique_lock<std::mutex> hold(mutex_);
            entered_ = true;
            changed_.notify_all();
            // Waiting gives up the mutex, which lets the constructor and release() take it.
            // released_ stays true, so a later call of the attacher passes straight through.
            changed_.wait(hold, [this] { return released_; });
            hold.unlock();
            vora::MonitorManager::Inst().attachScreens(s, c);
        });
        thread_ = std::thread([] { vora::DeviceNotificationManager::Inst().updateScreen(); });
        std::unique_lock<std::mutex> hold(mutex_);
        // The predicate covers the case where the attacher signalled before this wait began.
        changed_.wait(hold, [this] { return entered_; });
    }
    ~HeldUpdate() { release(); }
    // Lets the update finish and waits for its thread. A second call, such as the destructor's
    // after an explicit one, finds nothing to join.
    void release()
    {
        {
            // The lock ends before the join: the attacher needs the mutex to wake, so joining with
            // it held would hang.
            std::lock_guard<std::mutex> hold(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
    std::thread thread_;
};

TEST_F(DeviceEvents, WhileAnUpdateRunsSubscribersWaitAndOthersGoOn)
{
    auto subscribed = client();
    auto other = client();
    subscribe(*subscribed);
    SimWorld::simctl({"unplug", "20000001"});
    {
        HeldUpdate update;
        // Sent now, but its reply is read only after the release: a subscriber's command has to
        // wait for the update.
        subscribed->sendStrings({"Version"});
        // This reply must arrive while the update is still held, which shows that an unsubscribed
        // connection is not blocked by it.
        sync(*other);
        // A connection that subscribes now waits for the update and then hears the new state.
        other->sendStrings({"FlexRegisterDeviceNotification"});
        update.release();
        // The event comes ahead of the version reply although the request was sent before the
        // update finished.
        EXPECT_EQ(subscribed->nextStrings(), (Message{"ChangedMonitorScreen", "20000001", "RK111", ""}));
        EXPECT_EQ(subscribed->nextStrings(), kVersionReply);
        // The monitor is still listed but answers nothing now.
        EXPECT_EQ(untilComplete(*other),
                  (std::vector<Message>{{"AddedMonitor", "20000001", "RK111", "", "PanelRevision|0|0|0|0"},
                                        kRK122,
                                        addedSensor(*vora::ColorSensorManager::Inst().getColorSensors().at(0))}));
    }
}

} // namespace
