// The G5 test worlds' monitors prepared for read-back tests: targets written straight into the slots, runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestWorlds.h"
#include "tw/ColorModeSettingsObject.h"
#include "tw/MonitorConfiguration.h"

namespace device_test::g5 {

// The length of a self-calibration run in world time.
constexpr double kRunMs = 60000;

// A target as a remote self-calibration leaves it.
struct Target {
    std::uint16_t id = 60000;
    std::uint8_t active = 1;
    double luminance = 120;
    double x = 0.3127, y = 0.3290;
    std::int32_t temperature = 0;
    std::int32_t gamma = 9;
};
DxCtrlSelfCalibrationTargetV3 targetRecord(const Target& target);

// The product's monitor: targets written into slots (self-target index, or preset mode and sub-index), the
// modes the next run calibrates, a run in world time, and the slot records read back.
class G5Monitor {
public:
    explicit G5Monitor(Monitor monitor) : monitor_(std::move(monitor)) {}

    const char* s() const { return monitor_.serial.c_str(); }
    const char* p() const { return monitor_.product.c_str(); }
    const Monitor& monitor() const { return monitor_; }

    void writeFlatTarget(int slot, const Target& target);
    void writePresetTarget(int preset, int sub, const Target& target);
    // Pairs slot i with colour mode i and enables the listed slots (and the standard mode).
    void enableFlatSlots(const std::vector<int>& slots, bool standard = false);
    // Enables the listed calibration presets' sub-index 0.
    void enablePresets(const std::vector<int>& presets);
    // Starts a run and lets world time pass until it has finished.
    void calibrate();

    DxCtrlSelfCalibrationResultV4 flatResult(int slot);
    DxCtrlSelfCalibrationResultV4 presetResult(int preset, int sub);
    DxCtrlSelfCalibrationTargetV3 flatTarget(int slot);
    DxCtrlSelfCalibrationTargetV3 presetTarget(int preset, int sub);
    std::vector<signed char> enableFlags();
    unsigned currentMode();

private:
    Monitor monitor_;
};

// Installs the test worlds with that model (and world-file hooks), finds the model's monitor and its controller.
Poco::SharedPtr<tw::netagent::device::MonitorControl> installG5(device_test::DeviceWorld& world,
                                                                const twqz_test::ModelSpec& model,
                                                                const std::string& hooks,
                                                                std::unique_ptr<G5Monitor>& monitor);

// X, Y, Z in the records' millionths, rounded half away from zero.
std::vector<int> millionths(const colour& c);

using device_test::modeConfiguration;
using device_test::modeEntry;

} // namespace device_test::g5
