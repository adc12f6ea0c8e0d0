// A monitor of the simulated world: its store, model, panel pipeline, built-in sensor and self-calibration.
#pragma once

#include <memory>

#include "dxc/Monitor.h"

namespace twqz::sim {
// Declared without their headers because the class below holds them through shared_ptr, which
// accepts an incomplete type. Code that includes this header is thus spared the simulation's own
// headers.
class MonitorState;
class World;
} // namespace twqz::sim

namespace twqz::dxc {

// Shares ownership of its world and state, so an opened monitor stays usable while somebody holds
// it, even after another world has become the current one. It then still answers from the world it
// was opened in.
class SimMonitor : public Monitor {
public:
    // Both pointers must be set, as the methods dereference them unchecked. The state should come
    // from the same world, because its serial is used to look up the pipeline and the sensor
    // there.
    SimMonitor(std::shared_ptr<sim::World> world, std::shared_ptr<sim::MonitorState> state);

    std::string serial() override;
    bool has(const std::string& family) override;
    bool knows(const std::string& key) override;
    ValueShape family(const std::string& name) override;
    std::vector<double> defaultNumbers(const std::string& family) override;
    std::vector<double> get(const std::string& family, long index) override;
    // The element comes before the index here, and setNumber() puts the value ahead of both.
    // Swapping the two compiles silently, since they are both integers.
    double getNumber(const std::string& family, std::size_t element, long index) override;
    std::vector<std::uint8_t> getBytes(const std::string& family, long index) override;
    void set(const std::string& family, const std::vector<double>& values, long index) override;
    void setNumber(const std::string& family, double value, std::size_t element, long index) override;
    void setBytes(const std::string& family, const std::vector<std::uint8_t>& bytes, long index) override;
    void reset(const std::string& family, long index) override;
    void resetGroup(int group) override;
    // Runs the body through the state's own edit(), the route for several changes that belong
    // together.
    void edit(const std::function<void()>& body) override;
    std::vector<std::string> slotKeys() override;
    std::string slotKeyForTarget(long index) override;
    std::string slotKeyForPreset(long preset, long sub) override;
    long fact(const std::string& key) override;
    bool supports(const std::string& feature) override;
    bool hasSensor() override;
    bool colourModes() override;
    std::vector<int> presets() override;
    double whiteLuminance(double step) override;
    long stepForLuminance(double cd) override;
    double maxWhiteLuminance() override;
    std::array<long, 4> sensorRect() override;
    std::array<double, 3> displayedXYZ(const std::array<double, 3>& signal) override;
    std::array<double, 3> builtInSensorReadingOfBlack() override;
    std::vector<std::uint8_t> selfCalibrationSchedule() override;
    void startSelfCalibration() override;
    void stopSelfCalibration() override;
    std::array<std::uint8_t, 6> selfCalibrationClock() override;
    void setSelfCalibrationClock(const std::vector<std::uint8_t>& record) override;

private:
    std::shared_ptr<sim::World> world_;
    std::shared_ptr<sim::MonitorState> state_;
};

} // namespace twqz::dxc
