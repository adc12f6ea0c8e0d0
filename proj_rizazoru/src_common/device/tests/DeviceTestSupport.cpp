/*
 * Gives each test a simulated world of its own and a record of what was logged. LogCapture swaps
 * the root logger's channel for its own sink and puts the old channel and level back on
 * destruction, so nested captures must end in the reverse order of their start. DeviceWorld owns a
 * private folder and the simulator that works in it. The free functions build the worlds, faults
 * and configurations that tests pass on.
 */
#include "tests/DeviceTestSupport.h"

#include <Poco/Logger.h>

#include "utils/Logger.h"

#include "twqz_test/ResultCodeAssert.h"

namespace device_test {

class LogCapture::Sink : public Poco::Channel {
public:
    void log(const Poco::Message& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Both vectors grow under one lock, so entry i of each belongs to the same message.
        lines.push_back(message.getText());
        priorities.push_back(message.getPriority());
    }

    mutable std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<Poco::Message::Priority> priorities;
};

LogCapture::LogCapture() : sink_(new Sink)
{
    // The agent's logger gives the root logger its channel on first use: take it first, so the sink
    // stands in for it and it comes back afterwards.
    tw::netagent::GetLogStream();
    oldChannel_ = Poco::Logger::root().getChannel();
    oldLevel_ = Poco::Logger::root().getLevel();
    Poco::Logger::root().setChannel(sink_);
    Poco::Logger::root().setLevel(Poco::Message::PRIO_DEBUG);
}

LogCapture::~LogCapture()
{
    Poco::Logger::root().setChannel(oldChannel_);
    Poco::Logger::root().setLevel(oldLevel_);
}

std::vector<std::string> LogCapture::lines() const
{
    // The returned copy is made before the lock is released, so a thread still logging cannot
    // disturb it. Two calls in a row take the lock twice, so priorities() may hold more entries
    // than an earlier lines().
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->lines;
}

std::vector<Poco::Message::Priority> LogCapture::priorities() const
{
    std::lock_guard<std::mutex> lock(sink_->mutex);
    return sink_->priorities;
}

// dir_ is declared before sim_, so the folder exists when the simulator gets its path, and dir_
// outlives the simulator on destruction.
DeviceWorld::DeviceWorld() : sim_(std::make_unique<twqz_test::SimWorld>(dir_.path())) {}

void DeviceWorld::install(twqz_test::WorldBuilder world)
{
    sim_->install(world.journal());
    sim_->journal().start();
}

void DeviceWorld::prepare(twqz_test::WorldBuilder world)
{
    sim_->prepare(world.journal());
    sim_->journal().start();
}

std::string privateProfileFolders(twqz_test::SimWorld& world)
{
    const std::string icc = world.setFolder("TWQZ_USER_ICC_DIR", "icc");
    world.setFolders({{"TWQZ_HOME", "home"},
                      {"HOME", "home"},
                      {"TWQZ_COLORSYNC_DIR", "colorsync"},
                      {"XDG_CONFIG_HOME", "config"},
                      {"XDG_DATA_HOME", "data"}});
    return icc;
}

std::string fault(const std::string& function, std::int32_t code, int call)
{
    // For function F and call 2 this gives a fault element with function="F" and call="2". The
    // name goes in unescaped, so it must be plain text.
    return R"(<fault function=")" + function + R"(" call=")" + std::to_string(call) + R"(" code=")" +
           twqz_test::hexCode(code) + R"("/>)";
}

twqz_test::WorldBuilder oneMonitor(const twqz_test::ModelSpec& model, const std::string& serial)
{
    twqz_test::WorldBuilder b;
    b.model(model);
    b.display(1, 0, 1920, 1200, true);
    b.monitor(serial, model.product(), 1);
    return b;
}

tw::ColorModeSettingsObject modeEntry(const std::string& type, unsigned index, unsigned availability)
{
    tw::ColorModeSettingsObject e;
    e.Type = {type, true};
    e.Index = {index, true};
    e.Name = {"Mode " + std::to_string(index), true};
    e.Availability = {availability, true};
    return e;
}

tw::MonitorConfiguration modeConfiguration(const std::vector<tw::ColorModeSettingsObject>& entries,
                                           unsigned standardMode, unsigned keyLock)
{
    tw::MonitorConfiguration c;
    c.ColorModeSettings.value.items = {entries, true};
    c.ColorModeSettings.present = true;
    c.SelfCalibrationSchedule.value.Type = {3, true};
    c.SelfCalibrationSchedule.value.IntervalHour = {100, true};
    c.StandardModeCalibration = {standardMode, true};
    c.KeyLock = {keyLock, true};
    return c;
}

} // namespace device_test
