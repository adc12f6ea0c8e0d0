// One connected monitor as the monitor-control library reaches it: stored values, model facts, panel and
// self-calibration.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dxc/DxCtrl.h"
#include "dxc/ValueShape.h"

namespace twqz::dxc {

// Values are addressed by family name ("Brightness", "3DLUTDirect", "SelfCalTargetV5.White", ...), an
// element of the family's numbers and an index for indexed families. A failing access throws; the back
// end's MonitorBackend::errorCode() tells the result code it stands for.
class DXC_API Monitor {
public:
    virtual ~Monitor() = default;

    virtual std::string serial() = 0;

    // Whether the model has the family (its feature is listed or it needs none).
    virtual bool has(const std::string& family) = 0;
    // A family the model has, else a feature it lists.
    virtual bool knows(const std::string& key) = 0;
    // The family as the model has it; throws when the model lacks it.
    virtual ValueShape family(const std::string& name) = 0;
    virtual std::vector<double> defaultNumbers(const std::string& family) = 0;

    virtual std::vector<double> get(const std::string& family, long index = 0) = 0;
    virtual double getNumber(const std::string& family, std::size_t element = 0, long index = 0) = 0;
    virtual std::vector<std::uint8_t> getBytes(const std::string& family, long index = 0) = 0;
    virtual void set(const std::string& family, const std::vector<double>& values, long index = 0) = 0;
    virtual void setNumber(const std::string& family, double value, std::size_t element = 0, long index = 0) = 0;
    virtual void setBytes(const std::string& family, const std::vector<std::uint8_t>& bytes, long index = 0) = 0;
    // Back to the model's default: one value, or a whole reset group of the current mode.
    virtual void reset(const std::string& family, long index = 0) = 0;
    virtual void resetGroup(int group) = 0;
    // Runs `body` with every change it makes stored at once.
    virtual void edit(const std::function<void()>& body) = 0;

    // Self-calibration slots: every slot key the model has, and the keys of a target or preset slot.
    virtual std::vector<std::string> slotKeys() = 0;
    virtual std::string slotKeyForTarget(long index) = 0;
    virtual std::string slotKeyForPreset(long preset, long sub) = 0;

    // Model facts ("matrices", "grid", "selfTargets", ...; 0 when absent) and listed features.
    virtual long fact(const std::string& key) = 0;
    virtual bool supports(const std::string& feature) = 0;
    virtual bool hasSensor() = 0;
    // Numbered colour modes (true) or preset modes (false), and the preset numbers.
    virtual bool colourModes() = 0;
    virtual std::vector<int> presets() = 0;
    // White luminance at a brightness step, the step for a luminance, the highest white luminance.
    virtual double whiteLuminance(double step) = 0;
    virtual long stepForLuminance(double cd) = 0;
    virtual double maxWhiteLuminance() = 0;
    // The built-in sensor's rectangle in native pixels: x, y, width, height.
    virtual std::array<long, 4> sensorRect() = 0;

    // XYZ the panel shows for a signal (red, green, blue 0..1).
    virtual std::array<double, 3> displayedXYZ(const std::array<double, 3>& signal) = 0;
    // What the built-in sensor reads of the panel's black.
    virtual std::array<double, 3> builtInSensorReadingOfBlack() = 0;

    // The stored schedule record with the next run worked out.
    virtual std::vector<std::uint8_t> selfCalibrationSchedule() = 0;
    virtual void startSelfCalibration() = 0;
    virtual void stopSelfCalibration() = 0;
    // The monitor's clock as its six-byte record, and setting it from one.
    virtual std::array<std::uint8_t, 6> selfCalibrationClock() = 0;
    virtual void setSelfCalibrationClock(const std::vector<std::uint8_t>& record) = 0;
};

} // namespace twqz::dxc
