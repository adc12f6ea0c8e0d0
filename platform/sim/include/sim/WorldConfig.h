// The parsed world file: models, displays, monitors, sensors, time and test-hook settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/MonitorModel.h"

namespace twqz::sim {

struct DisplaySpec {
    int id = 0;
    long x = 0, y = 0;          // origin in the global space, points
    long width = 0, height = 0; // points
    int gammaSize = 1024;       // video-card gamma table capacity
    double scale = 1.0;
    bool main = false;
    int mirrorOf = 0; // display id this one mirrors, 0 none
};

struct MonitorEntry {
    std::string serial;  // at most 8 characters
    std::string product; // at most 16 characters; names the model
    int display = 0;     // the display the monitor shows, 0 none
    bool plugged = true;
};

struct SensorSpec {
    std::string serial;
    std::string name;
    int display = 0;     // the display it sits on
    long x = -1, y = -1; // measuring point on that display (points); -1 = centre
    bool plugged = true;
    std::string builtinOf; // monitor serial for a built-in sensor, empty for an external one
    SensorOptics optics;
};

// "answer `code` to the `call`-th call of `function`", or make that call hang or spin.
struct FaultSpec {
    // Hang: the call sleeps, Spin: it keeps a core busy; either lasts while the fault is listed
    // (a device call that never comes back, for tests of what waits on one).
    enum class Action { Fail, Hang, Spin };

    std::string function;
    long call = 1;
    std::int32_t code = 0;
    Action action = Action::Fail;

    // "fail", "hang", "spin"; and back (false for another word).
    static const char* actionName(Action action);
    static bool actionFromName(const std::string& name, Action* action);
};

struct WorldConfig {
    // Parses the world file; throws SimError(Corrupt) with the reason on a bad file.
    static std::shared_ptr<WorldConfig> parse(const std::string& xml, const std::string& path);

    std::map<std::string, std::shared_ptr<MonitorModel>> models; // by product
    std::vector<DisplaySpec> displays;
    std::vector<MonitorEntry> monitors;
    std::vector<SensorSpec> sensors; // external ones and one per monitor with a built-in sensor
    double timeScale = 1.0;          // 1 real time, 0 virtual time
    double measurementMs = 0;        // time one sensor reading takes
    std::uint64_t seed = 1;
    bool journal = false;
    std::vector<FaultSpec> faults;

    const DisplaySpec* display(int id) const;
    const MonitorEntry* monitor(const std::string& serial) const;
    const MonitorEntry* monitor(const std::string& serial, const std::string& product) const;
    const SensorSpec* sensor(const std::string& serial) const;
    const MonitorModel* model(const std::string& product) const;
    // The plugged monitor showing that display, or nullptr.
    const MonitorEntry* monitorOnDisplay(int display) const;
};

} // namespace twqz::sim
