// The monitor and colour-sensor lists over the simulated world: detection, updates, lookups.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SimWorld.h"
#include "meterhub/MeterHubResultCodes.h"
#include "testworld/WorldBuilder.h"
#include "twqz_test/ResultCodeAssert.h"
#include "vora/ColorSensorManager.h"
#include "vora/ErrorCode.h"
#include "vora/Exception.h"
#include "vora/MonitorManager.h"
#include "vora/ScreenManager.h"

namespace {

using devices_test::SimWorld;
using vora::ColorSensorManager;
using vora::MonitorManager;
using Names = MonitorManager::MonitorNames;

const Names kDefaultMonitors = {{"20000001", "RK111"}, {"10000001", "RK122"}};

// The managers are single instances that outlive a test. Building world_ resets the setting-file
// flag and the paths and detects again, so a test starts from the default devices.
class Devices : public ::testing::Test {
protected:
    SimWorld world_;
    MonitorManager& monitors_ = MonitorManager::Inst();
    ColorSensorManager& sensors_ = ColorSensorManager::Inst();
};

TEST_F(Devices, MonitorsAreListedInLibraryOrderWithTheirScreens)
{
    EXPECT_EQ(MonitorManager::GetMonitorNames(monitors_.getMonitors()), kDefaultMonitors);
    for (const vora::Monitor* m : monitors_.getMonitors()) {
        ASSERT_NE(m->getScreen(), nullptr) << m->getSerial();
        EXPECT_EQ(m->getScreen()->getScreenID(),
                  vora::ScreenManager::Inst().getScreen(m->getSerial(), "").getScreenID());
    }
    EXPECT_EQ(monitors_.getMonitor("10000001", "RK122")->getProduct(), "RK122");
}

TEST_F(Devices, AnUnknownMonitorThrowsNoDataWithAnEmptyMessage)
{
    // The first pair joins a known serial to the other monitor's product, so it shows that both
    // must match the same monitor.
    for (const auto& name : Names{{"10000001", "RK111"}, {"nobody", "RK122"}, {"", ""}}) {
        try {
            monitors_.getMonitor(name.first, name.second);
            ADD_FAILURE() << name.first << " " << name.second;
        } catch (const vora::no_data& e) {
            EXPECT_EQ(e.getMessage(), "");
        }
    }
}

TEST_F(Devices, OptionSetsTheSettingFileFlagButNeverClearsIt)
{
    monitors_.setOption(1);
    EXPECT_TRUE(monitors_.getUseSettingFile());
    // Neither 0 nor 2 touches the flag that option 1 set; it takes setUseSettingFile(false) below
    // to clear it.
    monitors_.setOption(0);
    monitors_.setOption(2);
    EXPECT_TRUE(monitors_.getUseSettingFile());
    // The setting-file search finds the same monitors here.
    monitors_.detect();
    EXPECT_EQ(MonitorManager::GetMonitorNames(monitors_.getMonitors()), kDefaultMonitors);
    monitors_.setUseSettingFile(false);
    EXPECT_FALSE(monitors_.getUseSettingFile());
}

TEST_F(Devices, AnEmptyPathListStillSearches)
{
    // Replaces the single path that detectAll set, so the list is empty and not left as it was.
    monitors_.setCommunicationPath(nullptr, 0);
    EXPECT_TRUE(monitors_.getCommunicationPath().empty());
    monitors_.detect();
    EXPECT_EQ(MonitorManager::GetMonitorNames(monitors_.getMonitors()), kDefaultMonitors);
    const DxCtrlCommunicationPass paths[] = {3, 1};
    monitors_.setCommunicationPath(paths, 2);
    EXPECT_EQ(monitors_.getCommunicationPath(), (std::vector<DxCtrlCommunicationPass>{3, 1}));
}

TEST_F(Devices, MonitorUpdateReportsWhatCameAndWent)
{
    Names added, removed;
    monitors_.update(&added, &removed);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());

    SimWorld::simctl({"unplug", "20000001"});
    monitors_.update(&added, &removed);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(removed, (Names{{"20000001", "RK111"}}));

    removed.clear();
    SimWorld::simctl({"plug", "20000001"});
    // A null list means that the caller does not want that half of the report; the update itself
    // still happens.
    monitors_.update(&added, nullptr);
    EXPECT_EQ(added, (Names{{"20000001", "RK111"}}));
    monitors_.update(nullptr, nullptr);
    EXPECT_EQ(MonitorManager::GetMonitorNames(monitors_.getMonitors()).size(), 2u);
}

TEST_F(Devices, ReleaseEmptiesTheList)
{
    monitors_.release();
    EXPECT_TRUE(monitors_.getMonitors().empty());
    // Releasing an empty list is allowed, and detect fills it again.
    monitors_.release();
    monitors_.detect();
    EXPECT_EQ(monitors_.getMonitors().size(), 2u);
}

TEST_F(Devices, EnumeratedSensorsAreNamedByKindAndFoundByHandle)
{
    auto listed = sensors_.getColorSensors();
    ASSERT_EQ(listed.size(), 1u);
    const auto& s = listed.front();
    EXPECT_EQ(s->getDeviceID(), kMDDeviceReferenceColorimeter);
    EXPECT_EQ(s->getName(), MDGetNameFromDeviceID(kMDDeviceReferenceColorimeter));
    EXPECT_NE(s->getHandle(), 0u);
    // Two separate keys lead to the same sensor: the handle that clients see, and the one that
    // belongs to its enumeration.
    EXPECT_EQ(sensors_.getColorSensor(s->getHandle()), s);
    EXPECT_EQ(sensors_.find(s->getEnumerationHandle()), s);
    EXPECT_EQ(sensors_.find(nullptr), nullptr);
    // Zero, a number beyond those handed out and the object's own address all find nothing; a
    // handle is a number to look up, not a pointer.
    for (unsigned long bad : {0ul, s->getHandle() + 1000, reinterpret_cast<unsigned long>(s.get())})
        EXPECT_EQ(sensors_.getColorSensor(bad), nullptr) << bad;

    EXPECT_EQ(s->open(), 0);
    void* device = s->getDeviceHandle();
    EXPECT_NE(device, nullptr);
    // A second open keeps the device handle of the first, and the single close below is enough to
    // drop it.
    EXPECT_EQ(s->open(), 0);
    EXPECT_EQ(s->getDeviceHandle(), device);
    EXPECT_EQ(s->getSerial(), "SIM000001");
    // A colorimeter has no aiming marker.
    EXPECT_CODE(vora::kErrorInvalidConnection, s->setTargetMarker(kMDTargetMarkerOn));
    EXPECT_EQ(s->close(), 0);
    EXPECT_EQ(s->getDeviceHandle(), nullptr);
    EXPECT_EQ(s->getSerial(), "");
}

// A sensor of kind 9 is named from the device itself, or generically when it cannot be opened.
TEST(HIDSensorName, ComesFromTheDeviceOrFallsBack)
{
    const std::string xml =
        twqz_test::WorldBuilder::standard().timeScale(1).sensor("SW000001", "Swing Sensor", 9, 2).xml();
    const struct {
        bool openFails;
        const char* name;
    } cases[] = {{false, "Swing Sensor (SW000001)"}, {true, "VORA HID Sensor"}};
    // Each case builds its own world, which is why this test does not use the Devices fixture.
    for (const auto& c : cases) {
        SimWorld world(xml);
        if (c.openFails)
            world.addFault("MDOpenWithIndividualID", 1, MD_ERR_FAILURE);
        // The name is settled during detection. SimWorld has already detected once without the
        // fault, so detection runs again to make the failing open count.
        ColorSensorManager::Inst().detect();
        auto listed = ColorSensorManager::Inst().getColorSensors();
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[1]->getDeviceID(), kMDDeviceHIDSwingSensor);
        EXPECT_EQ(listed[1]->getName(), c.name);
    }
}

TEST_F(Devices, ASensorKeepsItsHandleWhileConnectedAndAReconnectGetsANewOne)
{
    // Keeps the old sensor alive once the list has dropped it, so its handle and kind can still be
    // read below.
    auto before = sensors_.getColorSensors().front();
    ColorSensorManager::Handles added, removed;
    sensors_.update(&added, &removed);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());
    // The same object and not an equal one: an update that finds the sensor still there leaves its
    // entry alone.
    EXPECT_EQ(sensors_.getColorSensors().front(), before);

    SimWorld::simctl({"unplug", "SIM000001"});
    // The enumeration makes the library see the sensor gone; the update then reports one added and
    // one removed, although one sensor is listed before and after.
    SimWorld::enumerateOnce();
    SimWorld::simctl({"plug", "SIM000001"});
    sensors_.update(&added, &removed);
    auto after = sensors_.getColorSensors();
    ASSERT_EQ(after.size(), 1u);
    // The new handle is larger and not the old one used again, so a stale handle cannot reach the
    // newer sensor.
    EXPECT_GT(after.front()->getHandle(), before->getHandle());
    EXPECT_EQ(added, ColorSensorManager::Handles{after.front()->getHandle()});
    EXPECT_EQ(removed, ColorSensorManager::Handles{before->getHandle()});
    // The old handle reaches nothing, not even the sensor that replaced it.
    EXPECT_EQ(sensors_.getColorSensor(before->getHandle()), nullptr);
    // Whoever still holds the old sensor keeps a live object.
    EXPECT_EQ(before->getDeviceID(), kMDDeviceReferenceColorimeter);

    added.clear();
    removed.clear();
    SimWorld::simctl({"unplug", "SIM000001"});
    sensors_.update(&added, &removed);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(removed, ColorSensorManager::Handles{after.front()->getHandle()});
    EXPECT_TRUE(sensors_.getColorSensors().empty());
}

TEST_F(Devices, SensorsAddedByKindOrMonitorAreKeptUntilErased)
{
    auto byKind = sensors_.add(kMDDeviceReferenceColorimeter);
    ASSERT_NE(byKind, nullptr);
    // Adding the same kind again returns the sensor already kept, not a second one.
    EXPECT_EQ(sensors_.add(kMDDeviceReferenceColorimeter), byKind);
    // Unlike an enumerated sensor, one added by kind has no name.
    EXPECT_EQ(byKind->getName(), "");
    EXPECT_EQ(sensors_.getColorSensor(byKind->getHandle()), byKind);
    EXPECT_EQ(byKind->open(), 0);
    EXPECT_EQ(byKind->getSerial(), "SIM000001");

    auto builtIn = sensors_.add("10000001", "RK122");
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(sensors_.add("10000001", "RK122"), builtIn);
    EXPECT_EQ(builtIn->getDeviceID(), kMDDeviceIntegratedFrontSensorV3);
    EXPECT_NE(builtIn->getHandle(), byKind->getHandle());
    // RK111 has no built-in sensor, so there is nothing to add and the result is null.
    EXPECT_EQ(sensors_.add("20000001", "RK111"), nullptr);

    // Added sensors are not part of what enumeration reports.
    ColorSensorManager::Handles added, removed;
    sensors_.update(&added, &removed);
    EXPECT_TRUE(added.empty());
    EXPECT_TRUE(removed.empty());

    // The copies keep both sensors alive after the erase, so the handle can still be read to show
    // that it no longer finds anything.
    for (const auto& s : {byKind, builtIn}) {
        s->close();
        sensors_.erase(s.get());
        EXPECT_EQ(sensors_.getColorSensor(s->getHandle()), nullptr);
    }
    // Erasing an enumerated sensor leaves it listed with its handle.
    auto enumerated = sensors_.getColorSensors().front();
    sensors_.erase(enumerated.get());
    EXPECT_EQ(sensors_.getColorSensor(enumerated->getHandle()), enumerated);
    // A new sensor of a kind erased before gets a new handle.
    auto again = sensors_.add(kMDDeviceReferenceColorimeter);
    EXPECT_GT(again->getHandle(), byKind->getHandle());
    sensors_.erase(again.get());
}

TEST_F(Devices, LookupsDuringUpdatesFindLiveSensorsOrNone)
{
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> seen{0};
    std::thread reader([&] {
        while (!stop) {
            for (const auto& s : sensors_.getColorSensors()) {
                // An update may drop the sensor between the listing and this lookup, so null is a
                // valid answer; a sensor that is found must still be able to give its kind and
                // name.
                auto found = sensors_.getColorSensor(s->getHandle());
                if (found && found->getDeviceID() == kMDDeviceReferenceColorimeter && !found->getName().empty())
                    ++seen;
            }
        }
    });
    for (int i = 0; i < 20; ++i) {
        // Even rounds unplug and odd ones plug, so round 19, the last, leaves the sensor connected
        // and the final count is 1.
        SimWorld::simctl({i % 2 ? "plug" : "unplug", "SIM000001"});
        sensors_.update(nullptr, nullptr);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(sensors_.getColorSensors().size(), 1u);
}

} // namespace
