/*
 * Builds a world of three simulated monitors and gives tests direct access to their calibration
 * slots. world() joins each monitor with its model and display, G5Fixture installs that world, and
 * the functions in between call the library by serial and product. Slot access shares one state,
 * the monitor's selected slot: select() sets it, and the read or write that follows acts on it.
 * Where the two families differ, Monitor::colourModes() picks the self-target or the preset calls,
 * so a model's features must agree with its monitor's kind.
 */
#include "tests/G5TestWorlds.h"

#include <gtest/gtest.h>

#include "sim/World.h"
#include "sim/WorldConfig.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "twqz_test/ResultCodeAssert.h"

namespace device_test::g5 {
namespace {

const char* kFeatures = "Brightness Contrast Gain ColorMatrix LUT LUT10bit 3DLUT 6ColorsHue 6ColorsSaturation "
                        "6ColorsLightness SelfCalibration CalibrationExecutionTime CalData FirmwareVersion";

twqz_test::ModelSpec baseModel(const std::string& product, const std::string& attributes)
{
    // The fixed attributes begin with a space so that they do not run into the caller's. The 60000
    // ms run length must stay below the 61000 ms that G5Monitor::calibrate() waits.
    return twqz_test::ModelSpec(product, attributes + R"( width="1920" height="1200" lut8="256" lut10="1024")"
                                                      R"( matrices="3" grid="17" calRecordSize="4096" calRecords="1")"
                                                      R"( selfCalLUT="1024" selfCalDurationMs="60000")")
        .primaries("0.6800 0.3150", "0.2650 0.6900", "0.1500 0.0550", "0.3130 0.3290")
        .tone("2.20", "2.24", "2.17")
        .luminance("0 50 100", "30 230 520")
        .black("0.12")
        .sensor(R"(device="301" noiseRelative="0" noiseAbsolute="0")")
        .features(kFeatures)
        .value("ContrastForStep", R"(min="0" max="100" default="100")");
}

} // namespace

const Monitor kG5{"50000001", "RK141", "SelfCalibrationG5", 1};
const Monitor kG5Plus{"50000002", "RK142", "SelfCalibrationG5Plus", 2};
const Monitor kG5PlusFlat{"50000003", "RK143", "SelfCalibrationG5PlusFlat", 3};
const Slot kStandard{-1, -1};

const std::vector<Monitor>& monitors()
{
    // Copies the constants on the first call, so a static initialiser in another source file must
    // not call it: the constants might not be constructed yet.
    static const std::vector<Monitor> all = {kG5, kG5Plus, kG5PlusFlat};
    return all;
}

twqz_test::ModelSpec g5Model()
{
    // Three calibration presets with one self index each give three slots; the five indices of
    // g5PlusModel() give fifteen.
    return baseModel(kG5.product, R"(modes="preset" presets="3 7 28 29 30" selfIndexCount="1" selfTargets="0")")
        .addFeatures("SelfCalibrationSchedule CalibrationAlertTime")
        .value("PresetMode", R"(default="7")");
}

twqz_test::ModelSpec g5PlusModel()
{
    return baseModel(kG5Plus.product, R"(modes="preset" presets="3 7 28 29 30" selfIndexCount="5" selfTargets="0")")
        .addFeatures("SelfCalibrationSchedule CalibrationAlertTime")
        .value("PresetMode", R"(default="7")");
}

// Four self targets against three colour modes leave one target without a mode of its own, a case
// the pairing has to cover. The second-form schedule feature matches the branch that
// scheduleTiming() and setIdleSchedule() take for this kind.
twqz_test::ModelSpec g5PlusFlatModel()
{
    return baseModel(kG5PlusFlat.product, R"(modes="colour" modeCount="3" selfTargets="4")")
        .addFeatures("Flavor MediaEmu XYZFormat SelfCalibrationScheduleV2")
        .value("Mode", R"(default="1")");
}

twqz_test::ModelSpec modelOf(const Monitor& monitor)
{
    if (monitor.kind == kG5.kind)
        return g5Model();
    if (monitor.kind == kG5Plus.kind)
        return g5PlusModel();
    return g5PlusFlatModel();
}

twqz_test::WorldBuilder world()
{
    twqz_test::WorldBuilder b;
    b.journal();
    for (const Monitor& m : monitors()) {
        b.model(modelOf(m));
        b.display(m.display, 1920L * (m.display - 1), 1920, 1200, m.display == 1);
        b.monitor(m.serial, m.product, m.display);
    }
    return b;
}

twqz_test::WorldBuilder worldWith(const twqz_test::ModelSpec& model)
{
    twqz_test::WorldBuilder b = world();
    // Replaces the model under its product name, so the monitor entry that refers to that product
    // picks up the new one.
    b.modelOf(model.product()) = model;
    return b;
}

std::vector<Slot> slotsOf(const Monitor& monitor)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    std::vector<Slot> slots;
    if (monitor.colourModes()) {
        for (std::int32_t i = 0; i < DxCtrlGetSelfTargetCount(s, p); ++i)
            slots.push_back({-1, i});
        return slots;
    }
    const int subIndices = DxCtrlGetSelfIndexCount(s, p);
    // Sub-indices run fastest: with five of them the order is 28.0 to 28.4, then 29.0, and so on
    // up to 30.4.
    for (std::int32_t preset : {DXC_PRESET_CAL1, DXC_PRESET_CAL2, DXC_PRESET_CAL3})
        for (std::int32_t sub = 0; sub < subIndices; ++sub)
            slots.push_back({preset, sub});
    return slots;
}

std::string nameOf(const Slot& slot)
{
    // {-1, -1} reads "standard", {-1, 2} reads "target 2" and {28, 3} reads "preset 28.3".
    if (slot.preset == -1)
        return slot.index == -1 ? "standard" : "target " + std::to_string(slot.index);
    return "preset " + std::to_string(slot.preset) + "." + std::to_string(slot.index);
}

void select(const Monitor& monitor, const Slot& slot)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    // A preset slot on a colour-mode monitor turns into index -1, no target; a slot without a
    // preset on a preset monitor goes out as mode -1 with sub-index 0. A failed ASSERT returns
    // from this function alone, so the caller still goes on to its own library call.
    if (monitor.colourModes())
        ASSERT_EQ(DxCtrlSetSelfTargetIndex(s, p, slot.preset == -1 ? slot.index : -1), DXC_OK) << nameOf(slot);
    else
        ASSERT_EQ(DxCtrlSetSelfIndex(s, p, DxCtrlPresetMode{slot.preset}, slot.preset == -1 ? 0 : slot.index), DXC_OK)
            << nameOf(slot);
}

// For kStandard, select() sends index -1 on a colour-mode monitor but sub-index 0 on a preset one,
// hence the two forms of no slot; comparing with kStandard does not cover both. EXPECT is used
// because gtest's ASSERT macros need a function that returns void.
Slot selected(const Monitor& monitor)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    Slot slot;
    if (monitor.colourModes()) {
        std::int32_t index = 0;
        EXPECT_EQ(DxCtrlGetSelfTargetIndex(s, p, &index), DXC_OK);
        slot = {-1, index};
    } else {
        DxCtrlPresetMode preset{0};
        int sub = -1;
        EXPECT_EQ(DxCtrlGetSelfIndex(s, p, &preset, &sub), DXC_OK);
        slot = {preset.number, sub};
    }
    return slot;
}

DxCtrlSelfCalibrationTargetV3 targetAt(const Monitor& monitor, const Slot& slot)
{
    select(monitor, slot);
    DxCtrlSelfCalibrationTargetV3 target{};
    EXPECT_EQ(DxCtrlGetSelfCalibrationTargetV3(monitor.serial.c_str(), monitor.product.c_str(), &target), DXC_OK)
        << nameOf(slot);
    return target;
}

void setTargetAt(const Monitor& monitor, const Slot& slot, const DxCtrlSelfCalibrationTargetV3& target)
{
    select(monitor, slot);
    ASSERT_EQ(DxCtrlSetSelfCalibrationTargetV3(monitor.serial.c_str(), monitor.product.c_str(), target), DXC_OK)
        << nameOf(slot);
}

void markTargetAt(const Monitor& monitor, const Slot& slot, std::uint16_t id, std::uint8_t active)
{
    // Reads the whole record first because the library call writes a whole record; luminance,
    // white point and the rest go back as they were.
    DxCtrlSelfCalibrationTargetV3 target = targetAt(monitor, slot);
    target.targetID = id;
    target.active = active;
    setTargetAt(monitor, slot, target);
}

DxCtrlSelfCalibrationResultV4 resultAt(const Monitor& monitor, const Slot& slot)
{
    select(monitor, slot);
    DxCtrlSelfCalibrationResultV4 result{};
    EXPECT_EQ(DxCtrlGetSelfCalibrationResultV4(monitor.serial.c_str(), monitor.product.c_str(), &result), DXC_OK)
        << nameOf(slot);
    return result;
}

void setResultCodeAt(const Monitor& monitor, const Slot& slot, std::uint16_t code)
{
    // resultAt() leaves the slot selected, and the write below depends on that, as it selects
    // nothing itself.
    DxCtrlSelfCalibrationResultV4 result = resultAt(monitor, slot);
    result.error = code;
    ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(monitor.serial.c_str(), monitor.product.c_str(), result), DXC_OK)
        << nameOf(slot);
}

DxCtrlSelfCalibrationClockTime resultTimeAt(const Monitor& monitor, const Slot& slot)
{
    select(monitor, slot);
    DxCtrlSelfCalibrationClockTime time{};
    EXPECT_EQ(DxCtrlGetSelfCalibrationResultTime(monitor.serial.c_str(), monitor.product.c_str(), &time), DXC_OK)
        << nameOf(slot);
    return time;
}

std::vector<signed char> enableFlags(const Monitor& monitor)
{
    // Sixteen entries, as G5Monitor::enableFlatSlots() writes them: one per slot, with the
    // standard mode at 15.
    std::vector<signed char> flags(16, 0);
    EXPECT_EQ(DxCtrlGetEnableSelfCalibrationMode(monitor.serial.c_str(), monitor.product.c_str(), flags.data(),
                                                 static_cast<int>(flags.size())),
              DXC_OK);
    return flags;
}

void setEnableFlags(const Monitor& monitor, const std::vector<signed char>& flags)
{
    ASSERT_EQ(DxCtrlSetEnableSelfCalibrationMode(monitor.serial.c_str(), monitor.product.c_str(), flags.data(),
                                                 static_cast<int>(flags.size())),
              DXC_OK);
}

std::vector<std::uint32_t> pairing(const Monitor& monitor)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    // A negative count would turn into a huge size, so it is raised to 0. Entry i is the mode of
    // target i, with 0xFFFFFFFF for none where enableFlatSlots() wrote it.
    std::vector<std::uint32_t> list(static_cast<std::size_t>(std::max(DxCtrlGetSelfTargetCount(s, p), 0)), 0);
    EXPECT_EQ(DxCtrlGetSelfTargetPairing(s, p, list.data(), static_cast<int>(list.size())), DXC_OK);
    return list;
}

std::int32_t scheduleTiming(const Monitor& monitor)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    if (monitor.colourModes()) {
        DxCtrlSelfCalibrationScheduleV2 schedule{};
        EXPECT_EQ(DxCtrlGetSelfCalibrationScheduleV2(s, p, &schedule), DXC_OK);
        return schedule.timing;
    }
    DxCtrlSelfCalibrationSchedule schedule{};
    EXPECT_EQ(DxCtrlGetSelfCalibrationSchedule(s, p, &schedule), DXC_OK);
    return schedule.timing;
}

void setIdleSchedule(const Monitor& monitor, std::int32_t timing)
{
    constexpr std::int32_t kNeverDue = 99;
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    if (monitor.colourModes()) {
        // Read, change, write: the fields other than timing and kind keep their stored values.
        DxCtrlSelfCalibrationScheduleV2 schedule{};
        ASSERT_EQ(DxCtrlGetSelfCalibrationScheduleV2(s, p, &schedule), DXC_OK);
        schedule.timing = timing;
        schedule.kind = kNeverDue;
        ASSERT_EQ(DxCtrlSetSelfCalibrationScheduleV2(s, p, schedule), DXC_OK);
        return;
    }
    DxCtrlSelfCalibrationSchedule schedule{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationSchedule(s, p, &schedule), DXC_OK);
    schedule.timing = timing;
    schedule.kind = static_cast<std::uint8_t>(kNeverDue);
    ASSERT_EQ(DxCtrlSetSelfCalibrationSchedule(s, p, schedule), DXC_OK);
}

std::int32_t currentMode(const Monitor& monitor)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    if (monitor.colourModes()) {
        // -1 is no mode number, so a call that fails without writing cannot look like mode 0.
        std::int32_t mode = -1;
        EXPECT_EQ(DxCtrlGetMode(s, p, &mode), DXC_OK);
        return mode;
    }
    DxCtrlPresetMode preset{-1};
    EXPECT_EQ(DxCtrlGetPresetMode(s, p, &preset), DXC_OK);
    return preset.number;
}

void setCurrentMode(const Monitor& monitor, std::int32_t mode)
{
    const char* s = monitor.serial.c_str();
    const char* p = monitor.product.c_str();
    if (monitor.colourModes())
        ASSERT_EQ(DxCtrlSetMode(s, p, mode), DXC_OK);
    else
        ASSERT_EQ(DxCtrlSetPresetMode(s, p, DxCtrlPresetMode{mode}), DXC_OK);
}

tw::netagent::data::RemoteCommand::Response command(const std::vector<tw::ColorModeSettingsObject>& entries)
{
    tw::netagent::data::RemoteCommand::Response r = device_test::v5::command(entries);
    // The interval kind both schedule forms know.
    r.MonitorConfiguration.value.SelfCalibrationSchedule.value.Type = {3, true};
    return r;
}

void G5Fixture::install(const twqz_test::WorldBuilder& b)
{
    world_.install(b);
    // Drops the waits recorded during installation, so that waits() starts with those of the test.
    world_.sim().takeWaits();
}

Poco::SharedPtr<tw::netagent::device::MonitorControl> G5Fixture::controllerOf(const Monitor& m)
{
    Poco::SharedPtr<tw::netagent::device::MonitorControl> c =
        tw::netagent::device::MonitorControl::GetMonitorControl(m.serial, m.product);
    // EXPECT lets the test run on, so a null controller reaches the caller, who must check before
    // using it.
    EXPECT_FALSE(c.isNull()) << m.kind;
    return c;
}

// Acts on the world already installed, unlike device_test::fault(), whose text has to be in the
// world file beforehand.
void G5Fixture::addFault(const std::string& function, long call, std::int32_t code)
{
    twqz::sim::FaultSpec f;
    f.function = function;
    f.call = call;
    f.code = code;
    world_.sim().world()->addFault(f);
}

void G5Fixture::clearFaults() { world_.sim().world()->clearFaults(); }

// Taking the waits empties the record, so a second call straight away returns nothing.
std::vector<double> G5Fixture::waits() { return world_.sim().takeWaits(); }

} // namespace device_test::g5
