/*
 * Builds the simulated monitors, CAL data and event log for tests that run the agent's tasks
 * without real devices. A model goes into a world, install() puts the world into the simulator,
 * and storeCal, setModeName and setSignal then change the monitors in it, so they need an
 * installed world. EventLog listens on Poco's default notification centre for as long as it lives
 * and keeps each notification as a line of text that tests can compare. The fixture's constructor
 * points the shared options at the test's own folders and starts the lock library, which the
 * destructor releases.
 */
#include "task/tests/WatchFixture.h"

#include <Poco/File.h>
#include <Poco/NObserver.h>
#include <Poco/NotificationCenter.h>

#include <mutex>

#include "config/DetailConfig.h"
#include "data/ApplicationChangeProfileNotification.h"
#include "data/MonitorColorModeChangeNotification.h"
#include "data/MonitorInfoXMLChangeNotification.h"
#include "data/ProfileMatchingNotification.h"
#include "data/SignalMatchingNotification.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "dxlock/dxlock.h"
#include "sim/World.h"

namespace watch_test {

using namespace tw::netagent;

// calRecords matters to tests without CAL data: a monitor with one record reads as empty, while
// one with several cannot give its detail information.
twqz_test::ModelSpec colourModel(const std::string& product, const std::string& calRecords)
{
    return twqz_test::ModelSpec(product, R"(modes="colour" modeCount="6" calRecordSize="4096" )"
                                         R"(selfTargets="10" selfIndexCount="5" width="1920" height="1200")")
        .set("calRecords", calRecords)
        .features("Brightness Contrast Gain ColorMatrix LUT CalData KeyLockSetting FirmwareVersion SelfCalibration "
                  "SelfCalibrationSchedule SignalInfoFrame RangeExtension");
}

// Starts from the standard world's RK122 and replaces only the product name and the record count,
// so all other properties are those of RK122 whatever product is asked for.
twqz_test::ModelSpec presetModel(const std::string& product, const std::string& calRecords)
{
    twqz_test::ModelSpec model = twqz_test::WorldBuilder::standard().modelOf("RK122");
    model.set("product", product).set("calRecords", calRecords);
    return model;
}

// A world with exactly one monitor: the standard monitors and displays are removed first, so
// nothing else turns up in a test's counts or logs. The last argument of monitor() is the number
// of the display it hangs on.
twqz_test::WorldBuilder presetWorld(const std::string& product, const std::string& serial,
                                    const std::string& calRecords)
{
    twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
    world.withoutMonitors().withoutDisplays().model(presetModel(product, calRecords));
    world.display(1, 0, 3840, 2160, true).monitor(serial, product, 1);
    return world;
}

twqz_test::WorldBuilder watchWorld(const std::vector<std::string>& moreSerials)
{
    twqz_test::WorldBuilder world = twqz_test::WorldBuilder::standard();
    world.withoutMonitors().withoutDisplays().model(colourModel());
    world.display(1, 0, 1920, 1200, true).monitor(kSerial, kProduct, 1);
    // Display 1 is taken by kSerial, so the further monitors start at 2 and stand side by side:
    // display 2 begins at x = 1920 * 1 = 1920 and display 3 at x = 3840.
    int display = 2;
    for (const std::string& serial : moreSerials) {
        world.display(display, 1920L * (display - 1), 1920, 1200).monitor(serial, kProduct, display);
        ++display;
    }
    return world;
}

// Fields are pairs of a value and a flag that says it is present. "HLG" gives a mode named
// "Standard HLG" with that fixed gamma.
tw::ColorModeSettingsObject standardMode(const std::string& fixedName)
{
    tw::ColorModeSettingsObject mode;
    mode.Type = {"Standard", true};
    mode.Name = {"Standard " + fixedName, true};
    mode.Availability = {1u, true};
    tw::ParameterSetting::gamma_t gamma;
    gamma.Type = "Fixed";
    gamma.Fixed = fixedName;
    mode.ParameterSetting.value.Gamma = {gamma, true};
    // Setting Gamma inside the value does not mark its parent. ParameterSetting needs its own flag
    // to count as present.
    mode.ParameterSetting.present = true;
    return mode;
}

// In spite of its name the argument sets the curve type of green and blue as well as red.
tw::ColorModeSettingsObject calibrationMode(const std::string& redCurveType)
{
    tw::ColorModeSettingsObject mode;
    mode.Type = {"Calibration", true};
    mode.Name = {"Calibration " + redCurveType, true};
    mode.Availability = {1u, true};
    tw::TargetSetting::gamma_t gamma;
    for (auto* colour : {&gamma.Red, &gamma.Green, &gamma.Blue}) {
        colour->Type = redCurveType;
        colour->Formula = 220;
    }
    mode.TargetSetting.value.Gamma = {gamma, true};
    mode.TargetSetting.present = true;
    return mode;
}

tw::MonitorInfo calWith(const std::vector<tw::ColorModeSettingsObject>& modes)
{
    tw::MonitorInfo info;
    info.supportsHDR = true;
    info.UUID = {"uuid-watch", true};
    // A copy, because each mode gets its place in the list as its index, counted from 0. An index
    // the caller has set is overwritten.
    std::vector<tw::ColorModeSettingsObject> indexed = modes;
    for (unsigned i = 0; i < indexed.size(); ++i)
        indexed[i].Index = {i, true};
    // The flag is needed at each level, from the items up to MonitorConfiguration, for the modes
    // to count as present.
    info.MonitorConfiguration.value.ColorModeSettings.value.items = {indexed, true};
    info.MonitorConfiguration.value.ColorModeSettings.present = true;
    info.MonitorConfiguration.present = true;
    return info;
}

class EventLog::Observers {
public:
    template <class N>
    using Handler = Poco::NObserver<Observers, N>;

    // Registers one handler for each kind of notification. The destructor has to remove the same
    // five: one left behind would have the centre call an object that is gone.
    Observers()
    {
        Poco::NotificationCenter& centre = Poco::NotificationCenter::defaultCenter();
        centre.addObserver(Handler<ApplicationChangeProfileNotification>(*this, &Observers::profile));
        centre.addObserver(Handler<MonitorColorModeChangeNotification>(*this, &Observers::mode));
        centre.addObserver(Handler<ProfileMatchingNotification>(*this, &Observers::match));
        centre.addObserver(Handler<SignalMatchingNotification>(*this, &Observers::signal));
        centre.addObserver(Handler<MonitorInfoXMLChangeNotification>(*this, &Observers::xml));
    }
    ~Observers()
    {
        Poco::NotificationCenter& centre = Poco::NotificationCenter::defaultCenter();
        // Poco finds the observer to remove by comparing the object and the method, so a fresh
        // Handler with the same two matches the one that was added.
        centre.removeObserver(Handler<ApplicationChangeProfileNotification>(*this, &Observers::profile));
        centre.removeObserver(Handler<MonitorColorModeChangeNotification>(*this, &Observers::mode));
        centre.removeObserver(Handler<ProfileMatchingNotification>(*this, &Observers::match));
        centre.removeObserver(Handler<SignalMatchingNotification>(*this, &Observers::signal));
        centre.removeObserver(Handler<MonitorInfoXMLChangeNotification>(*this, &Observers::xml));
    }

    void profile(const Poco::AutoPtr<ApplicationChangeProfileNotification>& n)
    {
        add("profile " + n->serial.value + " " + n->profilePath.value + " " + std::to_string(n->errorCode.value));
    }
    void mode(const Poco::AutoPtr<MonitorColorModeChangeNotification>& n)
    {
        add("mode " + n->serial.value + " " + std::to_string(n->colorModeIndex.value));
    }
    void match(const Poco::AutoPtr<ProfileMatchingNotification>& n)
    {
        add("match " + n->serial.value + " " + (n->matches.value ? "1" : "0"));
    }
    void signal(const Poco::AutoPtr<SignalMatchingNotification>& n)
    {
        // The three digits stand for range, depth and EOTF in that order. "signal 12345678 101"
        // means that range and EOTF match but the depth does not.
        add("signal " + n->serial.value + " " + (n->rangeMatches.value ? "1" : "0") +
            (n->depthMatches.value ? "1" : "0") + (n->eotfMatches.value ? "1" : "0"));
    }
    void xml(const Poco::AutoPtr<MonitorInfoXMLChangeNotification>& n) { add("xml " + n->serial.value); }

    void add(const std::string& event)
    {
        // Poco calls a handler on the thread that posts, which need not be the one on which the
        // test reads the events.
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }

    mutable std::mutex mutex;
    std::vector<std::string> events;
};

EventLog::EventLog() : observers_(std::make_unique<Observers>()) {}

// Defined here, where Observers is a complete type, because the unique_ptr has to be able to
// delete it.
EventLog::~EventLog() = default;

// Returns a copy made under the lock, so a test can go through it while further events arrive.
std::vector<std::string> EventLog::events() const
{
    std::lock_guard<std::mutex> lock(observers_->mutex);
    return observers_->events;
}

// Compares the beginning of the line, so "xml" finds "xml 12345678". A shorter text may find more
// than one kind: "m" would give both mode and match.
std::vector<std::string> EventLog::events(const std::string& kind) const
{
    std::vector<std::string> out;
    for (const std::string& event : events())
        if (event.rfind(kind, 0) == 0)
            out.push_back(event);
    return out;
}

void EventLog::clear()
{
    std::lock_guard<std::mutex> lock(observers_->mutex);
    observers_->events.clear();
}

// Both paths come from world_, so world_ has to be initialised before them.
WatchFixture::WatchFixture() : profiles_(world_.root() + "/profiles"), sim_(world_.root())
{
    Poco::File(profiles_).createDirectories();
    const std::string records = world_.root() + "/records";
    Poco::File(records).createDirectories();
    config::DetailConfig& options = config::DetailConfig::Inst();
    options.ProfileDirectory = {profiles_, true};
    // The CAL records' file copies stay in the test's folder.
    options.AdjustmentDataPath = {records, true};
    // Lock files of this test alone: tests of the same monitor run side by side.
    world_.setFolder(DXL_SHARED_DIR_ENV, "shared");
    // Comes after the shared folder is set. The destructor's DXLRelease is its counterpart, one
    // pair for each test.
    EXPECT_EQ(DXLInit(), DXL_OK);
}

WatchFixture::~WatchFixture() { DXLRelease(); }

void WatchFixture::install(const twqz_test::WorldBuilder& world)
{
    sim_.install(world);
    // The result is dropped, so waits from the installation do not mix with those of the test.
    sim_.takeWaits();
}

// The result is dereferenced unchecked, so the serial must belong to a monitor in the installed
// world.
twqz::sim::MonitorState& WatchFixture::monitor(const std::string& serial) { return *sim_.world()->monitor(serial); }

void WatchFixture::storeCal(const tw::MonitorInfo& info, const std::string& serial)
{
    // Looks the monitor up under kProduct, so this works only for monitors of that product,
    // whatever the serial.
    Poco::SharedPtr<device::MonitorControl> control = device::MonitorControl::GetMonitorControl(serial, kProduct);
    // A failed ASSERT leaves only this function. The test is marked as failed, but the caller goes
    // on without CAL data.
    ASSERT_FALSE(control.isNull());
    ASSERT_FALSE(device::IsDeviceFailure(control->setCALDataString(info.toXMLString(true, true))));
}

void WatchFixture::setModeName(unsigned index, const std::string& name, const std::string& serial)
{
    std::vector<std::uint8_t> bytes(name.begin(), name.end());
    // The name field is 32 bytes. "Standard HLG" has 12 characters and gets 20 zeros after it,
    // while a longer name is cut at 32.
    bytes.resize(32, 0);
    monitor(serial).setBytes("ModeName", bytes, static_cast<long>(index));
}

void WatchFixture::setSignal(int inputRange, int bitDepth, int eotf, const std::string& serial)
{
    std::vector<std::uint8_t> bytes(24, 0);
    // Six values of four bytes each, lowest byte first, with the unused ones left at 0. A bitDepth
    // of 10 is value 2, so it puts 0x0A into byte 2 * 4 = 8 and zeros into bytes 9 to 11. The eotf
    // starts at byte 20.
    const int values[] = {0, inputRange, bitDepth, 0, 0, eotf};
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<std::uint8_t>((static_cast<unsigned>(values[i]) >> (8 * b)) & 0xFF);
    monitor(serial).setBytes("SignalInfoFrame", bytes);
}

// Keeps whole lines and their order, and also repeated ones, so a test can count how often
// something was logged.
std::vector<std::string> WatchFixture::logWith(const std::string& text) const
{
    std::vector<std::string> out;
    for (const std::string& line : logLines())
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

} // namespace watch_test
