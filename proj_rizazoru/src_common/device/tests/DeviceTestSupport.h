// What the monitor-control tests share: a private simulated world with its journal, and the agent's log captured.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Message.h>

#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/MonitorConfiguration.h"
#include "twqz_test/TempDir.h"

namespace device_test {

// Keeps every message the root logger passes on while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<std::string> lines() const;
    // The priority of each line, in the same order.
    std::vector<Poco::Message::Priority> priorities() const;

private:
    class Sink;
    Poco::AutoPtr<Sink> sink_;
    Poco::Channel::Ptr oldChannel_;
    int oldLevel_;
};

// A test's own simulated world, below its private folder, journal on.
class DeviceWorld {
public:
    DeviceWorld();

    // Installs the world with its journal on and the journal emptied.
    void install(twqz_test::WorldBuilder world);
    // The same, but the monitors are found only when the code under test asks.
    void prepare(twqz_test::WorldBuilder world);
    twqz_test::SimJournal journal() const { return sim_->journal(); }
    twqz_test::SimWorld& sim() { return *sim_; }
    const std::string& root() const { return dir_.path(); }

private:
    twqz_test::TempDir dir_;
    std::unique_ptr<twqz_test::SimWorld> sim_;
};

// Points the user's profile folder and the per-user display assignments at folders below the
// world's root, never the real home; answers the profile folder.
std::string privateProfileFolders(twqz_test::SimWorld& world);

// A world-file fault: the call-th call of function answers code.
std::string fault(const std::string& function, std::int32_t code, int call = 1);

// A one-monitor world: the model (product of `spec`) on display 1, serial "10000001".
twqz_test::WorldBuilder oneMonitor(const twqz_test::ModelSpec& model, const std::string& serial = "10000001");

// A colour-mode entry named "Mode <index>".
tw::ColorModeSettingsObject modeEntry(const std::string& type, unsigned index, unsigned availability);
// A configuration of those entries with a schedule of every 100 hours.
tw::MonitorConfiguration modeConfiguration(const std::vector<tw::ColorModeSettingsObject>& entries,
                                           unsigned standardMode = 0, unsigned keyLock = 0);

} // namespace device_test
