// The parsed world file: models, displays, monitors, sensors, time and test-hook settings.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/MonitorModel.h"
#include "sim/UsbColorimeterSpec.h"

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
    std::string lightBox;  // serial of the light box it lies on (then no display), empty when none
    SensorOptics optics;
    UsbColorimeterSpec usb; // a colorimeter on an FTDI link, reached through the D2XX calls only
};

// How a light box's luminance follows its brightness 1 (0..100 %).
struct LightResponse {
    // Linear: minCd..maxCd over 0..100. Lag: the same end value, approached with the time constant
    // lagMs from the light at the last change. Stuck: the brightness is held within
    // stuckLow..stuckHigh before the linear map, so the ends cannot be reached.
    enum class Kind { Linear, Lag, Stuck };

    Kind kind = Kind::Linear;
    double minCd = 0;
    double maxCd = 2000;
    double lagMs = 0;
    int stuckLow = 0;
    int stuckHigh = 100;
    double x = 0.3457, y = 0.3585; // chromaticity of the light

    // "linear", "lag", "stuck"; and back (false for another word).
    static const char* kindName(Kind kind);
    static bool kindFromName(const std::string& name, Kind* kind);
};

// A light box on USB (FTDI) or a serial port, answering the light-box ASCII protocol.
struct LightBoxSpec {
    enum class Transport { D2xx, Serial };
    // How the box answers: as it should, with bytes that make no sense, stopping half-way, or not at all.
    enum class Reply { Ok, Garbage, Short, Silent };

    std::string serial; // 1 to 15 letters, digits, '-' or '_'
    int productType = 1;
    Transport transport = Transport::D2xx;
    bool plugged = true;
    bool remote = false; // remote operation, else normal
    int brightness1 = 100, brightness2 = 100;
    long counter1 = 0, counter2 = 0; // 0 to 99999
    Reply reply = Reply::Ok;
    LightResponse light;
    // The light when brightness 1 last changed and the world clock then (for the lag), -1 when never.
    double fromCd = -1;
    double changedMs = 0;

    static const char* transportName(Transport t);
    static bool transportFromName(const std::string& name, Transport* t);
    static const char* replyName(Reply r);
    static bool replyFromName(const std::string& name, Reply* r);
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
    std::vector<LightBoxSpec> lightBoxes;
    double timeScale = 1.0;   // 1 real time, 0 virtual time
    double measurementMs = 0; // time one sensor reading takes
    std::uint64_t seed = 1;
    bool journal = false;
    std::vector<FaultSpec> faults;

    const DisplaySpec* display(int id) const;
    const MonitorEntry* monitor(const std::string& serial) const;
    const MonitorEntry* monitor(const std::string& serial, const std::string& product) const;
    const SensorSpec* sensor(const std::string& serial) const;
    const LightBoxSpec* lightBox(const std::string& serial) const;
    // The plugged boxes of one transport, in world-file order.
    std::vector<LightBoxSpec> pluggedLightBoxes(LightBoxSpec::Transport transport) const;
    const MonitorModel* model(const std::string& product) const;
    // The plugged monitor showing that display, or nullptr.
    const MonitorEntry* monitorOnDisplay(int display) const;
};

} // namespace twqz::sim
