// What the local-watch and report-cycle tests share: a simulated colour-mode monitor with self-calibration, the lock
// library, and the host events the agent posts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/MonitorState.h"
#include "task/tests/AgentFixture.h"
#include "testworld/SimWorld.h"
#include "testworld/WorldBuilder.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/MonitorInfo.h"

namespace watch_test {

constexpr const char* kSerial = "12345678";
constexpr const char* kProduct = "RK120";

// A colour-mode monitor with self-calibration (no fifth generation), CAL data records and the signal read-outs.
twqz_test::ModelSpec colourModel(const std::string& product = kProduct, const std::string& calRecords = "11");
// A preset-mode monitor with fifth-generation self-calibration (the standard world's front-sensor model).
twqz_test::ModelSpec presetModel(const std::string& product = kProduct, const std::string& calRecords = "11");
// The RK120 "12345678" alone on display 1; more monitors of the same model on the next displays.
twqz_test::WorldBuilder watchWorld(const std::vector<std::string>& moreSerials = {});
// The same world with the preset-mode model.
twqz_test::WorldBuilder presetWorld(const std::string& product = kProduct, const std::string& serial = kSerial,
                                    const std::string& calRecords = "11");

// A standard mode whose gamma is the fixed curve `fixedName`.
tw::ColorModeSettingsObject standardMode(const std::string& fixedName);
// A calibration mode whose red target curve has that Type.
tw::ColorModeSettingsObject calibrationMode(const std::string& redCurveType);
// CAL data listing the modes, indexed from 0.
tw::MonitorInfo calWith(const std::vector<tw::ColorModeSettingsObject>& modes);

// Every host event of the default notification centre while it lives, as text:
// "profile <serial> <path> <code>", "mode <serial> <index>", "match <serial> <0|1>", "signal <serial> <r><d><e>",
// "xml <serial>".
class EventLog {
public:
    EventLog();
    ~EventLog();
    std::vector<std::string> events() const;
    // Only the events whose text begins with kind.
    std::vector<std::string> events(const std::string& kind) const;
    void clear();

private:
    class Observers;
    std::unique_ptr<Observers> observers_;
};

class WatchFixture : public AgentFixture {
protected:
    WatchFixture();
    ~WatchFixture() override;

    void install(const twqz_test::WorldBuilder& world);
    twqz::sim::MonitorState& monitor(const std::string& serial = kSerial);
    // Stores the CAL data in the monitor as the host would.
    void storeCal(const tw::MonitorInfo& info, const std::string& serial = kSerial);
    void setModeName(unsigned index, const std::string& name, const std::string& serial = kSerial);
    // The signal info frame's input range, bit depth and EOTF.
    void setSignal(int inputRange, int bitDepth, int eotf, const std::string& serial = kSerial);
    // Log lines (from the level tag on) that contain text.
    std::vector<std::string> logWith(const std::string& text) const;

    std::string profiles_;
    twqz_test::SimWorld sim_;
    EventLog events_;
};

} // namespace watch_test
