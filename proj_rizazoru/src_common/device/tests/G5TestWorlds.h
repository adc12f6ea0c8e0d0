// Test worlds of the three G5-generation self-calibration monitors, with direct library access to their slots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

#include "data/RemoteCommand.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "tests/DeviceTestSupport.h"
#include "testworld/ModelSpec.h"
#include "testworld/WorldBuilder.h"
#include "tw/ColorModeSettingsObject.h"

namespace device_test::g5 {

// One simulated monitor of the world: who it is and the controller kind the factory gives it.
struct Monitor {
    std::string serial;
    std::string product;
    std::string kind;
    int display = 0;
    bool colourModes() const { return kind == "SelfCalibrationG5PlusFlat"; }
};

// G5: preset modes 3, 7, 28, 29, 30 with one self index each; the first-form schedule; no media emulation.
extern const Monitor kG5;
// G5Plus: the same presets with five self indices each.
extern const Monitor kG5Plus;
// G5PlusFlat: three numbered colour modes with flavours, four self targets, the second-form schedule.
extern const Monitor kG5PlusFlat;
// The three, in that order.
const std::vector<Monitor>& monitors();

// The models. Every one has a built-in sensor, gains, a colour matrix, LUTs, a 3D LUT and a self-calibration
// run of 60 s of world time.
twqz_test::ModelSpec g5Model();
twqz_test::ModelSpec g5PlusModel();
twqz_test::ModelSpec g5PlusFlatModel();
twqz_test::ModelSpec modelOf(const Monitor& monitor);

// The three monitors on displays 1 to 3, virtual time, journal on.
twqz_test::WorldBuilder world();
// The same with one model changed (its product must be the monitor's).
twqz_test::WorldBuilder worldWith(const twqz_test::ModelSpec& model);

// A target slot: (preset mode, sub-index), or (-1, self-target index) on a colour-mode monitor. kStandard is none.
struct Slot {
    std::int32_t preset = -1;
    std::int32_t index = 0;
    bool operator==(const Slot& o) const { return preset == o.preset && index == o.index; }
};
extern const Slot kStandard;
// The slots of the monitor as the library counts them: presets 28 to 30 by sub-index, or self-target indices.
std::vector<Slot> slotsOf(const Monitor& monitor);
std::string nameOf(const Slot& slot);

// Reads and writes through the monitor-control library; each selects the slot first and fails the test on an
// error. They leave the slot selected.
void select(const Monitor& monitor, const Slot& slot);
// The selected slot: (-1, 0) or (-1, -1) when none.
Slot selected(const Monitor& monitor);
DxCtrlSelfCalibrationTargetV3 targetAt(const Monitor& monitor, const Slot& slot);
void setTargetAt(const Monitor& monitor, const Slot& slot, const DxCtrlSelfCalibrationTargetV3& target);
// Only the identifier and the availability flag, the rest as stored.
void markTargetAt(const Monitor& monitor, const Slot& slot, std::uint16_t id, std::uint8_t active);
DxCtrlSelfCalibrationResultV4 resultAt(const Monitor& monitor, const Slot& slot);
void setResultCodeAt(const Monitor& monitor, const Slot& slot, std::uint16_t code);
DxCtrlSelfCalibrationClockTime resultTimeAt(const Monitor& monitor, const Slot& slot);
std::vector<signed char> enableFlags(const Monitor& monitor);
void setEnableFlags(const Monitor& monitor, const std::vector<signed char>& flags);
std::vector<std::uint32_t> pairing(const Monitor& monitor);
// The schedule's timing word, of the form the monitor keeps.
std::int32_t scheduleTiming(const Monitor& monitor);
// A schedule with that timing word and a kind the simulated monitor never finds due.
void setIdleSchedule(const Monitor& monitor, std::int32_t timing);
// The current preset-mode number, or the colour-mode number.
std::int32_t currentMode(const Monitor& monitor);
void setCurrentMode(const Monitor& monitor, std::int32_t mode);

// A server command with these colour-mode entries (device_test::v5::entry makes them), an interval schedule of
// 720 hours on power save, the standard mode on and key lock 1.
tw::netagent::data::RemoteCommand::Response command(const std::vector<tw::ColorModeSettingsObject>& entries);

// A test of these monitors: world() installed, waits forgotten.
class G5Fixture : public ::testing::Test {
protected:
    void SetUp() override { install(world()); }

    void install(const twqz_test::WorldBuilder& b);
    // The factory's controller of the monitor (a null one fails the test).
    Poco::SharedPtr<tw::netagent::device::MonitorControl> controllerOf(const Monitor& m);
    // From now on, the call-th call of function answers code.
    void addFault(const std::string& function, long call, std::int32_t code);
    void clearFaults();
    // The settle waits since the last call, in ms.
    std::vector<double> waits();

    device_test::DeviceWorld world_;
};

} // namespace device_test::g5
