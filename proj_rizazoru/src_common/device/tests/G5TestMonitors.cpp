/*
 * Drives one simulated G5 monitor through a self-calibration. installG5 builds the world and hands
 * out the monitor wrapper and its controller; a test can then write targets, enable slots or
 * presets, call calibrate and read the results back. Flat slots go through as preset -1 with a
 * target index, preset slots as preset and sub-index, and the shared slot functions select the
 * slot before each access.
 */
#include "tests/G5TestMonitors.h"

#include <gtest/gtest.h>

#include "clock/Clock.h"

namespace device_test::g5 {
DxCtrlSelfCalibrationTargetV3 targetRecord(const Target& t)
{
    DxCtrlSelfCalibrationTargetV3 r{};
    r.active = t.active;
    r.targetID = t.id;
    r.luminance = t.luminance;
    r.white.x = t.x;
    r.white.y = t.y;
    r.colorTemperature = t.temperature;
    r.gamut = 1;
    r.gammaIndex = t.gamma;
    return r;
}

void G5Monitor::writeFlatTarget(int slot, const Target& target)
{
    setTargetAt(monitor_, Slot{-1, slot}, targetRecord(target));
}

void G5Monitor::writePresetTarget(int preset, int sub, const Target& target)
{
    setTargetAt(monitor_, Slot{preset, sub}, targetRecord(target));
}

void G5Monitor::enableFlatSlots(const std::vector<int>& slots, bool standard)
{
    std::vector<std::uint32_t> pairing;
    const int count = DxCtrlGetSelfTargetCount(s(), p());
    const int modes = DxCtrlGetModeCount(s(), p());
    // With four targets and three modes the pairing becomes 0, 1, 2, 0xFFFFFFFF: the last target
    // has no mode of its own.
    for (int i = 0; i < count; ++i)
        pairing.push_back(i < modes ? static_cast<std::uint32_t>(i) : 0xFFFFFFFFu);
    ASSERT_EQ(DxCtrlSetSelfTargetPairing(s(), p(), pairing.data(), count), 0);
    std::vector<signed char> flags(16, 0);
    for (int slot : slots)
        flags[static_cast<std::size_t>(slot)] = 1;
    // Entry 15 belongs to the standard mode and is written last, so a 15 in the list has no
    // effect; slots must lie within 0 to 15.
    flags[15] = standard ? 1 : 0;
    ASSERT_EQ(DxCtrlSetEnableSelfCalibrationMode(s(), p(), flags.data(), 16), 0);
}

void G5Monitor::enablePresets(const std::vector<int>& presets)
{
    std::int32_t mask = 0;
    // Preset 28 is bit 0, so {28, 30} gives 1 | 4 = 5. A preset below 28 would shift by a negative
    // count, which is undefined.
    for (int preset : presets)
        mask |= 1 << (preset - 28);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetColorMode(s(), p(), mask), 0);
}

void G5Monitor::calibrate()
{
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(s(), p(), 1), 0);
    twqz::clock::wait(kRunMs + 1000);
    // Starting from 1 makes the check below fail if the call leaves the state unwritten.
    DxCtrlSelfCalibrationState state = 1;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(s(), p(), &state), 0);
    ASSERT_EQ(state, 0) << "the run has not finished in world time";
}

DxCtrlSelfCalibrationResultV4 G5Monitor::flatResult(int slot) { return resultAt(monitor_, Slot{-1, slot}); }

DxCtrlSelfCalibrationResultV4 G5Monitor::presetResult(int preset, int sub)
{
    return resultAt(monitor_, Slot{preset, sub});
}

DxCtrlSelfCalibrationTargetV3 G5Monitor::flatTarget(int slot) { return targetAt(monitor_, Slot{-1, slot}); }

DxCtrlSelfCalibrationTargetV3 G5Monitor::presetTarget(int preset, int sub)
{
    return targetAt(monitor_, Slot{preset, sub});
}

std::vector<signed char> G5Monitor::enableFlags() { return device_test::g5::enableFlags(monitor_); }

unsigned G5Monitor::currentMode() { return static_cast<unsigned>(device_test::g5::currentMode(monitor_)); }

Poco::SharedPtr<tw::netagent::device::MonitorControl> installG5(device_test::DeviceWorld& world,
                                                                const twqz_test::ModelSpec& model,
                                                                const std::string& hooks,
                                                                std::unique_ptr<G5Monitor>& monitor)
{
    twqz_test::WorldBuilder builder = worldWith(model);
    if (!hooks.empty())
        builder.hooks(hooks);
    world.install(builder);
    // Cleared first, so a wrapper from an earlier call cannot pass for a match.
    monitor.reset();
    for (const Monitor& m : monitors())
        if (m.product == model.product())
            monitor = std::make_unique<G5Monitor>(m);
    EXPECT_TRUE(monitor) << "no monitor of " << model.product();
    if (!monitor)
        return nullptr;
    auto control = tw::netagent::device::MonitorControl::GetMonitorControl(monitor->monitor().serial, model.product());
    EXPECT_FALSE(control.isNull());
    return control;
}

std::vector<int> millionths(const colour& c)
{
    // The cast truncates toward zero, so half is added with the value's sign: -2.7 becomes -3.2,
    // then -3.
    auto scale = [](double v) { return static_cast<int>(v * 1e6 + (v < 0 ? -0.5 : 0.5)); };
    return {scale(c.X), scale(c.Y), scale(c.Z)};
}

} // namespace device_test::g5
