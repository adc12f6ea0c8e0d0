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
    ASSERT_EQ(DxCtrlSetSelfTargetIndex(s(), p(), slot), 0);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(s(), p(), targetRecord(target)), 0);
}

void G5Monitor::writePresetTarget(int preset, int sub, const Target& target)
{
    ASSERT_EQ(DxCtrlSetSelfIndex(s(), p(), DxCtrlPresetMode{preset}, sub), 0);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(s(), p(), targetRecord(target)), 0);
}

void G5Monitor::enableFlatSlots(const std::vector<int>& slots, bool standard)
{
    std::vector<std::uint32_t> pairing;
    const int count = DxCtrlGetSelfTargetCount(s(), p());
    const int modes = DxCtrlGetModeCount(s(), p());
    for (int i = 0; i < count; ++i)
        pairing.push_back(i < modes ? static_cast<std::uint32_t>(i) : 0xFFFFFFFFu);
    ASSERT_EQ(DxCtrlSetSelfTargetPairing(s(), p(), pairing.data(), count), 0);
    std::vector<signed char> flags(16, 0);
    for (int slot : slots)
        flags[static_cast<std::size_t>(slot)] = 1;
    flags[15] = standard ? 1 : 0;
    ASSERT_EQ(DxCtrlSetEnableSelfCalibrationMode(s(), p(), flags.data(), 16), 0);
}

void G5Monitor::enablePresets(const std::vector<int>& presets)
{
    std::int32_t mask = 0;
    for (int preset : presets)
        mask |= 1 << (preset - 28);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetColorMode(s(), p(), mask), 0);
}

void G5Monitor::calibrate()
{
    ASSERT_EQ(DxCtrlSetSelfCalibrationState(s(), p(), 1), 0);
    twqz::clock::wait(kRunMs + 1000);
    DxCtrlSelfCalibrationState state = 1;
    ASSERT_EQ(DxCtrlGetSelfCalibrationState(s(), p(), &state), 0);
    ASSERT_EQ(state, 0) << "the run has not finished in world time";
}

DxCtrlSelfCalibrationResultV4 G5Monitor::flatResult(int slot)
{
    DxCtrlSelfCalibrationResultV4 r{};
    EXPECT_EQ(DxCtrlSetSelfTargetIndex(s(), p(), slot), 0);
    EXPECT_EQ(DxCtrlGetSelfCalibrationResultV4(s(), p(), &r), 0);
    return r;
}

DxCtrlSelfCalibrationResultV4 G5Monitor::presetResult(int preset, int sub)
{
    DxCtrlSelfCalibrationResultV4 r{};
    EXPECT_EQ(DxCtrlSetSelfIndex(s(), p(), DxCtrlPresetMode{preset}, sub), 0);
    EXPECT_EQ(DxCtrlGetSelfCalibrationResultV4(s(), p(), &r), 0);
    return r;
}

DxCtrlSelfCalibrationTargetV3 G5Monitor::flatTarget(int slot)
{
    DxCtrlSelfCalibrationTargetV3 t{};
    EXPECT_EQ(DxCtrlSetSelfTargetIndex(s(), p(), slot), 0);
    EXPECT_EQ(DxCtrlGetSelfCalibrationTargetV3(s(), p(), &t), 0);
    return t;
}

DxCtrlSelfCalibrationTargetV3 G5Monitor::presetTarget(int preset, int sub)
{
    DxCtrlSelfCalibrationTargetV3 t{};
    EXPECT_EQ(DxCtrlSetSelfIndex(s(), p(), DxCtrlPresetMode{preset}, sub), 0);
    EXPECT_EQ(DxCtrlGetSelfCalibrationTargetV3(s(), p(), &t), 0);
    return t;
}

std::vector<signed char> G5Monitor::enableFlags()
{
    std::vector<signed char> flags(16, 0);
    EXPECT_EQ(DxCtrlGetEnableSelfCalibrationMode(s(), p(), flags.data(), 16), 0);
    return flags;
}

unsigned G5Monitor::currentMode()
{
    if (DxCtrlSupportedMode(s(), p())) {
        std::int32_t mode = -1;
        EXPECT_EQ(DxCtrlGetMode(s(), p(), &mode), 0);
        return static_cast<unsigned>(mode);
    }
    DxCtrlPresetMode preset{-1};
    EXPECT_EQ(DxCtrlGetPresetMode(s(), p(), &preset), 0);
    return static_cast<unsigned>(preset.number);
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

} // namespace device_test::g5
