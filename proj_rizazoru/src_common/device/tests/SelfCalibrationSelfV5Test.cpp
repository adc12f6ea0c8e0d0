// The V5 self-calibration controller on the default world's RK122: prepare, run, apply, cancel, status, results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <Poco/LocalDateTime.h>
#include <Poco/SharedPtr.h>
#include <huecalc/huecalc.h>

#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "device/ModeSkipTable.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "sim/MonitorState.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/DeviceTestSupport.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "testworld/WorldBuilder.h"
#include "twcommon/StandardModeProfileData.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::MonitorControl;
using twqz_test::WorldBuilder;
using namespace device_test::v5;

namespace {

constexpr const char* kSerial = "10000001";
constexpr const char* kProduct = "RK122";
// The result code for "not executed" is 32 bits wide in V5.
constexpr std::uint32_t kNotExecuted = 0xFFFFFFFFu;

// The library functions that change the monitor; selecting a target changes nothing stored.
bool writes(const std::string& function)
{
    // Checked before the prefixes, because this name would match "DxCtrlSet" as well.
    if (function == "DxCtrlSetSelfTargetIndex")
        return false;
    // The list also covers creating V5 objects and setting their fields, so an operation that only
    // builds a target without storing it already counts as writing.
    return function.rfind("DxCtrlSet", 0) == 0 || function.rfind("DxCtrlSave", 0) == 0 ||
           function.rfind("DxCtrlCreate", 0) == 0 || function.rfind("DxCtrlSelfCalTargetV5Set", 0) == 0 ||
           function.rfind("DxCtrlSelfCalResultV5Set", 0) == 0;
}

} // namespace

// Every test here also checks ownership: after the test body, the library must hold as many V5
// objects as before, and each one obtained must have been released exactly once.
class SelfCalibrationSelfV5Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        install(WorldBuilder::standard());
        // The count is kept as a reference instead of being expected to be 0. A test that installs
        // another world has to take it again.
        baseline_ = twqz::dxc::liveSelfCalObjects();
    }
    void TearDown() override
    {
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), baseline_) << "a self-calibration object was not released";
        // Every object handed out was released once, and every release succeeded.
        const auto j = world_.journal();
        // Works on the recorded calls only. A test that restarts the journal must do so while no
        // object is held, or a release without its matching get would upset the balance.
        for (const char* kind : {"SelfCalTargetV5", "SelfCalResultV5", "SelfCalResultSettingV5"}) {
            const std::string k = kind;
            // An object comes either from a get or from a create, and both kinds have to be
            // released by the caller.
            EXPECT_EQ(j.count("DxCtrlGetCurrent" + k) + j.count("DxCtrlCreate" + k), j.count("DxCtrlRelease" + k)) << k;
            for (const std::string& call : j.callsOf("DxCtrlRelease" + k))
                EXPECT_EQ(call.substr(call.rfind('\t') + 1), "0x00000000") << k;
        }
    }

    void install(WorldBuilder world)
    {
        world_.install(std::move(world));
        // The controller is fetched again for each world, so a test must not keep one from before
        // a second install.
        controller_ = MonitorControl::GetMonitorControl(kSerial, kProduct);
        // An ASSERT in a helper leaves only the helper; the calling test still runs on after a
        // failure here.
        ASSERT_FALSE(controller_.isNull());
        ASSERT_EQ(controller_->monitorType(), "SelfCalibrationSelfV5");
        // Drops the waits recorded so far, so a test counts only those of its own operations.
        world_.sim().takeWaits();
    }

    std::shared_ptr<twqz::sim::MonitorState> monitor() { return world_.sim().world()->monitor(kSerial); }

    // The slot a target index names on this preset-mode monitor.
    static std::string slot(int index)
    {
        // A negative index stands for the standard mode, which has a slot of its own.
        if (index < 0)
            return "std";
        // Two groups of five: index 4 is "s28.4", 5 is "s29.0" and 7 is "s29.2". The mapping holds
        // for indices 0 to 9.
        return (index < 5 ? "s28." : "s29.") + std::to_string(index % 5);
    }
    double slotNumber(const std::string& family, int index) { return monitor()->getNumber(family, 0, 0, slot(index)); }
    // A code the monitor holds as a 32-bit integer, read back as the unsigned value (the simulator keeps
    // 0xFFFFFFFF as -1, and a negative double does not convert to an unsigned one).
    std::uint32_t slotCode(const std::string& family, int index)
    {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(slotNumber(family, index)));
    }
    void setSlot(const std::string& family, int index, double value)
    {
        monitor()->setNumber(family, value, 0, 0, slot(index));
    }
    // Bit n enables target n, so 0x8001 means target 0 together with bit 15.
    std::uint16_t mask() { return static_cast<std::uint16_t>(monitor()->getNumber("SelfTargetEnable")); }

    device_test::DeviceWorld world_;
    Poco::SharedPtr<MonitorControl> controller_;
    std::size_t baseline_ = 0;
};

// Three entries separate the conditions: 0 is available and has a target, 1 has a target but
// availability 0, and 2 is available without a target. All three get the marker and a reset
// result, but only the first is enabled and timed.
TEST_F(SelfCalibrationSelfV5Test, PreProcessMarksEveryListedTargetAndTimesOnlyTheEnabledOnes)
{
    // The two modes that are not enabled keep their own target, which the marker alone changes.
    setSlot("SelfCalTargetV5.Luminance", 1, 333);
    // A finished result is stored first, so the reset to "not executed" is visible even for a mode
    // that is not enabled.
    setSlot("SelfCalResultV5.Error", 1, 0);
    auto c = command(
        {entry("Calibration", 0, 1, true), entry("Calibration", 1, 0, true), entry("Calibration", 2, 1, false)});
    c.ForceExecutionDate = {Poco::DateTime(2031, 4, 5, 6, 7), true};
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controller_->executePreProcess(&c, &agentError));
    EXPECT_EQ(agentError, 0u);

    for (int i : {0, 1, 2}) {
        EXPECT_EQ(slotNumber("SelfCalTargetV5.IDInt16", i), 61000) << i;
        EXPECT_EQ(slotCode("SelfCalResultV5.Error", i), kNotExecuted) << i;
    }
    // Target 0 takes its luminance from the command, while target 1 keeps the 333 stored above.
    EXPECT_EQ(slotNumber("SelfCalTargetV5.Luminance", 0), 120);
    EXPECT_EQ(slotNumber("SelfCalTargetV5.Luminance", 1), 333);
    EXPECT_EQ(slotCode("SelfCalResultV5.Error", -1), kNotExecuted);
    // Bit 15 always; availability 0 and a missing target leave their bits off.
    EXPECT_EQ(mask(), 0x8001);
    const auto timed = monitor()->getBytes("SelfCalibrationResultTime", 0, slot(0));
    // The year is stored low byte first, 0x07EF being 2031, followed by month, day, hour and
    // minute.
    EXPECT_EQ(timed, (std::vector<std::uint8_t>{0xEF, 0x07, 4, 5, 6, 7}));
    EXPECT_EQ(monitor()->getBytes("SelfCalibrationResultTime", 0, "std"), timed);
    // Six 0xFF bytes mean that no time was written for this target.
    EXPECT_EQ(monitor()->getBytes("SelfCalibrationResultTime", 0, slot(1)), std::vector<std::uint8_t>(6, 0xFF));
    EXPECT_EQ(monitor()->getBytes("SelfCalibrationResultTime", 0, slot(2)), std::vector<std::uint8_t>(6, 0xFF));
    for (double paired : monitor()->get("SelfTargetPairing"))
        EXPECT_EQ(static_cast<std::uint32_t>(paired), kNotExecuted);
    // Without this check an empty pairing would pass the loop above unnoticed.
    EXPECT_EQ(monitor()->get("SelfTargetPairing").size(), 10u);
}

// Without a date in the command the controller reads the real local clock, so the written time can
// only be bounded by readings taken before and after.
TEST_F(SelfCalibrationSelfV5Test, PreProcessWithoutADateWritesTheLocalTimeNow)
{
    auto c = command({entry("Calibration", 0, 1, true)});
    unsigned agentError = 0;
    const Poco::LocalDateTime before;
    ASSERT_CODE(kDeviceOk, controller_->executePreProcess(&c, &agentError));
    const Poco::LocalDateTime after;
    DxCtrlSelfCalibrationClockTime t{};
    // The time is read from the selected target, so the selection has to come first.
    ASSERT_EQ(DxCtrlSetSelfTargetIndex(kSerial, kProduct, 0), DXC_OK);
    ASSERT_EQ(DxCtrlGetSelfCalibrationResultTime(kSerial, kProduct, &t), DXC_OK);
    const Poco::LocalDateTime written(t.year, t.month, t.day, t.hour, t.minute);
    // The stored time has no seconds, so the lower bound is cut to the minute too. Started at
    // 10:00:42, the call stores 10:00:00, which is earlier than the start but equal to this bound.
    const Poco::LocalDateTime floor(before.year(), before.month(), before.day(), before.hour(), before.minute());
    EXPECT_GE(written, floor);
    EXPECT_LE(written, after);
}

// The whole command is checked before anything is stored; one bad entry refuses it, for the
// pre-process and the post-process alike.
TEST_F(SelfCalibrationSelfV5Test, AnIndexPastTheTablesRefusesTheCommandBeforeAnyWrite)
{
    // 10 is the first index outside the ten targets 0 to 9, so the limit itself is tested as well
    // as values far beyond it.
    for (unsigned index : {10u, 12u, 1000u}) {
        world_.journal().start();
        // The valid entry stands first on purpose: code that stored entries while checking them
        // would already have written it.
        auto c = command({entry("Calibration", 0, 1, true), entry("Standard", index, 1, false)});
        unsigned agentError = 0;
        EXPECT_CODE(kDeviceOutOfRange, controller_->executePreProcess(&c, &agentError)) << index;
        EXPECT_CODE(kDeviceOutOfRange, controller_->executePostProcess(&c)) << index;
        for (const std::string& f : world_.journal().functions())
            EXPECT_FALSE(writes(f)) << index << ": " << f;
    }
}

// Runs prepare, calibration, apply and result reading in the order they depend on. The later
// checks use the state the earlier steps left, so moving a step changes what the rest sees.
TEST_F(SelfCalibrationSelfV5Test, FullCycleAppliesTheConfigurationAndReadsTheRunsResults)
{
    // Entry 0 has a target, entry 1 is a standard mode without one, and entry 2 is a standard mode
    // with availability 0.
    auto c =
        command({entry("Calibration", 0, 1, true), entry("Standard", 1, 1, false), entry("Standard", 2, 0, false)});
    c.MonitorConfiguration.value.ColorModeSettings.value.items.value[1].ParameterSetting.value.Gamut.value.Fixed =
        "DCI";
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, controller_->executePreProcess(&c, &agentError));
    ASSERT_CODE(kDeviceOk, controller_->executeSelfCalibrationImmediately());
    // The run takes simulated time only; after this step its results are complete.
    world_.sim().world()->clock().advance(61000);
    // Clears the waits of the pre-process and the run, so that the count below belongs to the
    // post-process alone.
    world_.sim().takeWaits();

    tw::netagent::ResultCode status = tw::netagent::ResultSelfCalibrationFailed;
    unsigned selfError = 9, statusAgentError = 9;
    ASSERT_CODE(kDeviceOk, controller_->getSelfCalibrationStatus(&status, &selfError, &statusAgentError));
    EXPECT_EQ(status, tw::netagent::ResultSucceeded);
    EXPECT_EQ(slotNumber("SelfCalResultV5.Error", 0), 0);

    world_.journal().start();
    ASSERT_CODE(kDeviceOk, controller_->executePostProcess(&c));
    const auto waits = world_.sim().takeWaits();
    const auto j = world_.journal();
    // Two waits per entry and one per flavour switch, each of 500 ms.
    EXPECT_EQ(waits.size(), 2 * 3 + static_cast<std::size_t>(j.count("DxCtrlSetFlavor")));
    for (double w : waits)
        EXPECT_EQ(w, 500);

    EXPECT_EQ(slotNumber("SelfCalTargetV5.IDInt16", 0), 60000);
    // Target 1 gets the applied marker although it was never enabled and has no target in the
    // command.
    EXPECT_EQ(slotNumber("SelfCalTargetV5.IDInt16", 1), 60000);
    // Mode 1 was not enabled by the pre-process; the post-process enables nothing new.
    EXPECT_EQ(mask(), 0x8001);
    std::string name;
    ASSERT_CODE(kDeviceOk, controller_->getModeNameAtIndex(name, 1));
    EXPECT_EQ(name, "Mode 1");
    const auto skip = tw::netagent::device::DxCtrlGetModeSkipAll(kSerial, kProduct);
    ASSERT_FALSE(skip.empty());
    // The first three columns belong to modes 0, 1 and 2. Only mode 2 has availability 0, so only
    // it is marked to be skipped.
    for (const auto& row : skip) {
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[1], 0);
        EXPECT_EQ(row[2], 1);
    }
    DxCtrlSelfCalibrationScheduleV2 schedule{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationScheduleV2(kSerial, kProduct, &schedule), DXC_OK);
    EXPECT_EQ(schedule.kind, 31);
    EXPECT_EQ(schedule.intervalHours, 720);
    DxCtrlKeyLockState lock = 0;
    ASSERT_EQ(DxCtrlGetKeyLockState(kSerial, kProduct, &lock), DXC_OK);
    EXPECT_EQ(lock, 1);
    // The flavour is stored under the preset's own number and not under the target index, so the
    // controller has to translate it.
    EXPECT_EQ(monitor()->getNumber("Flavor", 0, 0, "p" + std::to_string(controller_->getPresetModeOfIndex(0).number)),
              2);
    EXPECT_EQ(monitor()->getNumber("Flavor", 0, 0, "p" + std::to_string(controller_->getPresetModeOfIndex(1).number)),
              1);

    tw::MonitorConfiguration configuration = c.MonitorConfiguration.value;
    tw::CorrelationInfo correlation;
    // Only the leading number of this text is expected in the result, as 155.
    correlation.ReferenceSensorID = {"155 external", true};
    tw::CalibrationModeResult result;
    unsigned resultError = 0;
    // Emptied once more so that exactly one wait can be attributed to reading the results.
    world_.sim().takeWaits();
    ASSERT_CODE(kDeviceOk, controller_->getCalibrationModeResult(configuration, correlation, result, &resultError));
    EXPECT_EQ(resultError, 0u);
    // The command has three entries, but the one with availability 0 gives no result. The assert
    // also protects the two accesses by index below.
    ASSERT_EQ(result.items.value.size(), 2u);
    EXPECT_EQ(world_.sim().takeWaits().size(), 1u);

    const auto& calibrated = result.items.value[0];
    EXPECT_EQ(calibrated.Type.value, "Calibration");
    ASSERT_TRUE(calibrated.MeasurementData.present);
    const auto& patches = calibrated.MeasurementData.value.items.value;
    ASSERT_EQ(patches.size(), 5u);
    // Black, red, green, blue and white as the run measured them.
    const char* measured[] = {"Black", "Red", "Green", "Blue", "White"};
    for (std::size_t k = 0; k < 5; ++k) {
        // The expected values are read straight from the simulated monitor, so the test checks the
        // transfer and needs no fixed measurements.
        const auto xyz = monitor()->get(std::string("SelfCalResultV5.") + measured[k], 0, slot(0));
        EXPECT_NEAR(patches[k].XYZ_x().X, xyz[0], 1e-5) << measured[k];
        EXPECT_NEAR(patches[k].XYZ_x().Y, xyz[1], 1e-5) << measured[k];
        EXPECT_NEAR(patches[k].XYZ_x().Z, xyz[2], 1e-5) << measured[k];
    }
    EXPECT_EQ(patches[4].RGB, (std::vector<unsigned>{255, 255, 255}));
    EXPECT_EQ(calibrated.BasicData.value.ReferenceColorSensorID.value, 155u);
    EXPECT_EQ(calibrated.BasicData.value.ColorSensorSerial.value, kSerial);
    EXPECT_TRUE(calibrated.MonitorParameter.present);
    EXPECT_EQ(calibrated.ProfileData.value.RedTargetCurve.value.Type, "Formula");

    const auto& preset = result.items.value[1];
    EXPECT_EQ(preset.Type.value, "Standard");
    EXPECT_EQ(preset.Index.value, 1u);
    const std::string settings = configuration.ColorModeSettings.value.toXMLString(true, true);
    unsigned long length = 0;
    // The first call passes no buffer and only asks for the length; the second fills a buffer of
    // that size. If the profile cannot be created, the result has to come without one, so both
    // outcomes are checked.
    if (tw::profile::CreateProfileDataForStandardMode(kSerial, kProduct, settings.c_str(), 1, nullptr, &length,
                                                      false) == 0) {
        std::vector<char> text(length);
        ASSERT_EQ(tw::profile::CreateProfileDataForStandardMode(kSerial, kProduct, settings.c_str(), 1, text.data(),
                                                                &length, false),
                  0);
        tw::ProfileData expected;
        ASSERT_TRUE(expected.parseXMLString(text.data()));
        ASSERT_TRUE(preset.ProfileData.present);
        EXPECT_EQ(preset.ProfileData.value.toXMLString(false, false), expected.toXMLString(false, false));
    } else {
        EXPECT_FALSE(preset.ProfileData.present);
    }

    // Everything applied: a second post-process only reads, and a cancel is refused.
    world_.journal().start();
    // Targets 0 and 1 are already applied; marking 2 to 9 leaves none of the ten for the
    // post-process to work on.
    for (int i = 2; i < 10; ++i)
        setSlot("SelfCalTargetV5.IDInt16", i, 60000);
    // Started again after the setup, so only the calls of the two operations below are examined.
    world_.journal().start();
    ASSERT_CODE(kDeviceOk, controller_->executePostProcess(&c));
    unsigned cancelError = 0;
    ASSERT_CODE(kDeviceOk, controller_->executeCancelProcess(&c, &cancelError));
    // The refused cancel still returned kDeviceOk; this value carries the reason.
    EXPECT_EQ(cancelError, tw::netagent::AgentErrorTargetAlreadyApplied);
    for (const std::string& f : world_.journal().functions())
        EXPECT_FALSE(writes(f)) << f;
}

// The cases run one after another in the same world, so a value that a case does not set is left
// over from an earlier one.
TEST_F(SelfCalibrationSelfV5Test, StatusFollowsTheEnabledTargetsErrors)
{
    struct Case {
        std::uint16_t mask;
        std::vector<std::int64_t> errors; // targets 0, 1, ... then the standard mode
        bool applied;
        tw::netagent::ResultCode status;
        unsigned selfError;
        unsigned agentError;
    };
    // Row by row: the error 27 of target 1 wins over the standard mode's 5; one missing result, in
    // the standard mode or in an enabled target, means not executed; an applied target means
    // cancelled; all zeros are a success; and an empty mask is never a success.
    const std::vector<Case> cases = {
        {0x8007, {0, 27, 0, 5}, false, tw::netagent::ResultSelfCalibrationFailed, 27, 0},
        {0x8003, {0, 0, kNotExecuted}, false, tw::netagent::ResultSelfCalibrationNotExecuted, 0, 0},
        {0x8003, {0, kNotExecuted, 0}, false, tw::netagent::ResultSelfCalibrationNotExecuted, 0, 0},
        {0x8003, {0, 0, 0}, true, tw::netagent::ResultSelfCalibrationCanceled, 0, 70002},
        {0x8003, {0, 0, 0}, false, tw::netagent::ResultSucceeded, 0, 0},
        {0x0000, {}, false, tw::netagent::ResultSelfCalibrationNotExecuted, 0, 0},
    };
    for (const Case& k : cases) {
        // 0x8007 enables targets 0 to 2 and 0x8003 only 0 and 1. An old error in target 2
        // therefore has no effect in the later cases.
        monitor()->setNumber("SelfTargetEnable", k.mask);
        for (std::size_t i = 0; i < k.errors.size(); ++i) {
            // The last entry of the list belongs to the standard mode: with three errors,
            // positions 0 and 1 go to those targets and position 2 goes to index -1.
            const int index = i + 1 == k.errors.size() ? -1 : static_cast<int>(i);
            // The detour through a signed 32-bit value turns 0xFFFFFFFF into -1, the form in which
            // the simulator keeps it.
            setSlot("SelfCalResultV5.Error", index, static_cast<double>(static_cast<std::int32_t>(k.errors[i])));
        }
        // Set in every case, so the applied marker of one row does not carry over to the next.
        setSlot("SelfCalTargetV5.IDInt16", 1, k.applied ? 60000 : 61000);
        tw::netagent::ResultCode status = tw::netagent::ResultMonitorControlFailed;
        unsigned selfError = 9, agentError = 9;
        ASSERT_CODE(kDeviceOk, controller_->getSelfCalibrationStatus(&status, &selfError, &agentError));
        EXPECT_EQ(status, k.status) << k.mask << " " << k.errors.size();
        EXPECT_EQ(selfError, k.selfError);
        EXPECT_EQ(agentError, k.agentError);
    }
}

// Follows a real pre-process, so the mask, the pairing and the markers all start in the state that
// a cancel has to undo.
TEST_F(SelfCalibrationSelfV5Test, CancelWithdrawsAPreparedCalibration)
{
    auto c = command({entry("Calibration", 0, 1, true)});
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, controller_->executePreProcess(&c, &agentError));
    ASSERT_CODE(kDeviceOk, controller_->executeCancelProcess(&c, &agentError));
    EXPECT_EQ(agentError, 0u);
    // All ten targets are marked as cancelled, not just the one listed in the command.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(slotNumber("SelfCalTargetV5.IDInt16", i), 62000) << i;
    EXPECT_EQ(slotNumber("SelfCalResultV5.Error", -1), 0);
    // Bit 15, which the pre-process had set, is cleared as well.
    EXPECT_EQ(mask(), 0);
    const auto pairing = monitor()->get("SelfTargetPairing");
    ASSERT_EQ(pairing.size(), 10u);
    // The pre-process had filled the pairing with 0xFFFFFFFF; now each target is paired with
    // itself again.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pairing[static_cast<std::size_t>(i)], i);
    DxCtrlSelfCalibrationScheduleV2 schedule{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationScheduleV2(kSerial, kProduct, &schedule), DXC_OK);
    EXPECT_EQ(schedule.timing, 0);
}

// Sets the monitor's stored values directly instead of running a calibration, so that finished,
// failed and untouched targets stand side by side.
TEST_F(SelfCalibrationSelfV5Test, ResultDataReportsTimesUsageAndMeasurements)
{
    // Target 0 ran; target 1 failed; the rest never ran (no time, no usage).
    setSlot("SelfCalResultV5.Error", 0, 0);
    monitor()->set("SelfCalResultV5.White", {95, 100, 108, 0.31, 0.33}, 0, slot(0));
    // 0xEA and 0x07 make 0x07EA, the year 2026; the rest is 4 March, 05:06.
    monitor()->setBytes("SelfCalibrationResultTime", {0xEA, 0x07, 3, 4, 5, 6}, 0, slot(0));
    setSlot("CalibrationExecutionTime", 0, 1234);
    setSlot("SelfCalResultV5.Error", 1, 8);
    setSlot("SelfCalTargetV5.IDInt16", 1, 61000);
    // Only the month is unusable here. One bad field is enough to leave the whole date empty.
    monitor()->setBytes("SelfCalibrationResultTime", {0xEA, 0x07, 0xFF, 4, 5, 6}, 0, slot(1));
    // Enables target 1 but not target 0, so availability follows the mask and not whether a target
    // has run.
    monitor()->setNumber("SelfTargetEnable", 0x8002);

    tw::netagent::data::SelfCalibrationResult result;
    ASSERT_CODE(kDeviceOk, controller_->getSelfCalibrationResultData(result));
    // Ten targets of the thirteen preset modes, then the standard mode.
    const auto& items = result.items.value;
    // Ten targets and the standard mode make eleven items, with the standard mode at position 10.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].Date, "2026-03-04 05:06:00");
    EXPECT_EQ(items[0].UsageTime, 1234u);
    EXPECT_EQ(items[0].Availability, 0u);
    // Unlike the calibration mode result with its five patches, this one has four and starts with
    // white. Its Y is the second of the stored numbers.
    ASSERT_EQ(items[0].MeasurementData.items.value.size(), 4u);
    EXPECT_NEAR(items[0].MeasurementData.items.value[0].XYZ_x().Y, 100, 1e-6);
    EXPECT_EQ(items[1].Date, "");
    EXPECT_EQ(items[1].ResultCode, 8u);
    EXPECT_EQ(items[1].TargetID, 61000u);
    EXPECT_EQ(items[1].Availability, 1u);
    // A target with an error reports its code and marker but no measurements.
    EXPECT_TRUE(items[1].MeasurementData.items.value.empty());
    EXPECT_EQ(items[2].UsageTime, 0u);
    EXPECT_TRUE(items[10].StandardMode);
    EXPECT_EQ(items[10].Availability, 1u);
    EXPECT_TRUE(items[10].MeasurementData.items.value.empty());
}

// An entry that is not applied does not fail the call: it is left out, the others are returned,
// and agentError tells that something is missing.
TEST_F(SelfCalibrationSelfV5Test, CalibrationResultsSkipUnappliedTargetsAndChooseTheCurveByGamma)
{
    auto c =
        command({entry("Calibration", 0, 1, true), entry("Calibration", 1, 1, true), entry("Calibration", 2, 1, true)});
    setSlot("SelfCalTargetV5.IDInt16", 0, 60000);
    setSlot("SelfCalTargetV5.IDInt16", 1, 60000);
    // Prepared but not applied, so two results remain from three entries.
    setSlot("SelfCalTargetV5.IDInt16", 2, 61000);
    setSlot("SelfCalResultSettingV5.GammaValue", 0, 2.2);
    // A gamma value of 0 means that the curve is chosen by the index below. Target 0 has the value
    // 2.2 and gets a formula instead.
    setSlot("SelfCalResultSettingV5.GammaValue", 1, 0);
    setSlot("SelfCalResultSettingV5.GammaIndex", 1, 270);

    tw::MonitorConfiguration configuration = c.MonitorConfiguration.value;
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    ASSERT_CODE(kDeviceOk, controller_->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_EQ(agentError, tw::netagent::AgentErrorTargetNotApplied);
    ASSERT_EQ(result.items.value.size(), 2u);
    const auto& formula = result.items.value[0].ProfileData.value.RedTargetCurve.value;
    EXPECT_EQ(formula.Type, "Formula");
    EXPECT_NEAR(formula.formula_x(), 2.2, 1e-6);
    const auto& lut = result.items.value[1].ProfileData.value.GreenTargetCurve.value;
    EXPECT_EQ(lut.Type, "Lut");
    std::vector<double> pq(1024);
    // The table for index 270 has to match the library's standard curve number 10 with 1024
    // entries.
    ASSERT_EQ(Colour_getStandardLut(pq.data(), 1024, 10), 0);
    // The size has to be right before entry 512 is read.
    ASSERT_EQ(lut.Lut.size(), 1024u);
    EXPECT_NEAR(lut.lut_x()[512], pq[512], 1e-6);
    // No sensor was named in the correlation data, which gives 0 instead of an error.
    EXPECT_EQ(result.items.value[0].BasicData.value.ReferenceColorSensorID.value, 0u);
}

// Without a sensor the call fails as a whole, in contrast to a target that is not applied, and
// adds no items.
TEST_F(SelfCalibrationSelfV5Test, CalibrationResultsOfAMonitorWithoutSensorFail)
{
    WorldBuilder world = WorldBuilder::standard();
    // The model has to be changed before the install, which moves the builder away.
    world.modelOf(kProduct).noSensor();
    install(std::move(world));
    baseline_ = twqz::dxc::liveSelfCalObjects();
    auto c = command({entry("Calibration", 0, 1, true)});
    // The target is marked as applied so that it cannot be the cause of the failure.
    setSlot("SelfCalTargetV5.IDInt16", 0, 60000);
    tw::MonitorConfiguration configuration = c.MonitorConfiguration.value;
    tw::CorrelationInfo correlation;
    tw::CalibrationModeResult result;
    unsigned agentError = 0;
    EXPECT_CODE(kDeviceFailure, controller_->getCalibrationModeResult(configuration, correlation, result, &agentError));
    EXPECT_TRUE(result.items.value.empty());
}

// One case fails while writing and the other while reading. Both must pass on the library's code,
// release their objects and log a line with monitor, operation and code.
TEST_F(SelfCalibrationSelfV5Test, ALibraryFailureEndsTheOperationWithItsCodeAndLogLine)
{
    struct Case {
        const char* function;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"DxCtrlSetCurrentSelfCalTargetV5", "Failed to execute pre process"},
        {"DxCtrlGetCalibrationExecutionTime", "Cannot get SelfCalibration result"},
    };
    for (const Case& k : cases) {
        // Installing again replaces both the world and the controller, so the fault of one case is
        // gone in the next.
        install(WorldBuilder::standard().fault(k.function, 1, kDeviceFailure));
        baseline_ = twqz::dxc::liveSelfCalObjects();
        // Created after the install, so it captures the log of the operation only.
        device_test::LogCapture log;
        auto c = command({entry("Calibration", 0, 1, true)});
        unsigned agentError = 0;
        tw::netagent::data::SelfCalibrationResult result;
        // Only the chosen branch of the conditional runs, so each case performs a single
        // operation.
        const int code = std::string(k.function) == "DxCtrlSetCurrentSelfCalTargetV5"
                             ? controller_->executePreProcess(&c, &agentError)
                             : controller_->getSelfCalibrationResultData(result);
        EXPECT_CODE(kDeviceFailure, code) << k.function;
        // Checked inside the loop too, because the next install takes a new reference count and
        // would hide an object lost in this case.
        EXPECT_EQ(twqz::dxc::liveSelfCalObjects(), baseline_) << k.function;
        // The log shows the code as a signed decimal number, so the failure code appears as
        // -2147483648.
        const std::string expected = std::string("<Monitor> RK122(10000001) ") + k.line + " -2147483648.";
        const auto lines = log.lines();
        // Searches for the exact line among all captured ones, so other messages may be logged
        // around it.
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    }
}
