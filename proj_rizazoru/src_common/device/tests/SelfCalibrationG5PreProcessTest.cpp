// The pre-process of the three G5-generation controllers: server targets and schedule written into the monitor,
// read back through the monitor-control library, and the monitor's own run on them afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <Poco/DateTime.h>
#include <Poco/SharedPtr.h>

#include "data/RemoteCommand.h"
#include "device/DeviceResultCodes.h"
#include "device/LibraryRecords.h"
#include "device/MonitorControl.h"
#include "device/MonitorControlSelfCalibrationG5Plus.h"
#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestWorlds.h"
#include "tests/SelfCalibrationV5Commands.h"
#include "twqz_test/ResultCodeAssert.h"
#include "utils/DateTimeText.h"

using device_test::v5::entry;
using tw::netagent::device::kDeviceFailure;
using tw::netagent::device::kDeviceOk;
using tw::netagent::device::kDeviceOutOfRange;
using tw::netagent::device::kDeviceTimeout;
using tw::netagent::device::MonitorControl;
using Response = tw::netagent::data::RemoteCommand::Response;
using namespace device_test::g5;

namespace {

// The ID a slot's target carries once the pre-process has written it. It differs from kOwnID, so
// reading a target's ID back tells a visited slot from one left alone.
constexpr std::uint16_t kPrepared = 61000;
constexpr std::uint16_t kOwnID = 1234;
// Server targets in these tests have a luminance of 120 + 10 * list index, that is 120 to 150, so
// 333 can only come from the monitor's own target.
constexpr double kOwnLuminance = 333;

// Month, day, hour and minute all differ, so a mixed-up field shows in the stamp. The year lies
// after the simulated world's 2026, which lets the last test tell this stamp from the time of a
// real run.
const Poco::DateTime kExecution(2031, 4, 5, 6, 7, 8);

// Preset-mode list positions of the preset models: 3, 7, 28, 29, 30.
constexpr unsigned kAt7 = 1, kAt28 = 2, kAt29 = 3, kAt30 = 4;

// Compares the objects byte for byte: every field must match, the 0xFF marks of unset fields
// included, and padding would take part if the struct had any.
bool sameTime(const DxCtrlSelfCalibrationClockTime& a, const DxCtrlSelfCalibrationClockTime& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The unset time, with all bits set in each field. A slot that got no server target is expected to
// read back like this.
const DxCtrlSelfCalibrationClockTime kNoTime{0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF};
// Goes through the agent's own conversion, so the tests prove which date reaches a slot, not that
// the conversion is right. It must stay below kExecution, because objects in one file are
// initialised in the order of their definition.
const DxCtrlSelfCalibrationClockTime kStamped = tw::netagent::GetSelfCalClockTimeFromDateTime(kExecution);

// Works on a copy and sets the value together with its present flag. A command that skips this
// step has present false and still holds a date value, which
// WithoutAReadableDateTheCommandsConstructionTimeIsStamped relies on.
Response withDate(Response r)
{
    r.ForceExecutionDate = {kExecution, true};
    return r;
}

} // namespace

// Puts the monitor into a state that differs from what the pre-process writes, so each test can
// tell from the read-back which slots, flags and results were touched.
class SelfCalibrationG5PreProcessTest : public G5Fixture {
protected:
    // Every slot holds a target of the monitor's own (id 1234, switched on, 333 cd/m2) and a result code 7; the
    // flags are all on; the monitor shows its preset 7 (or colour mode 1).
    void arrangeOwnTargets(const Monitor& m)
    {
        for (const Slot& slot : slotsOf(m)) {
            // Reads the slot's target first and changes three fields only, so the rest of the
            // monitor's own settings survive the write.
            DxCtrlSelfCalibrationTargetV3 t = targetAt(m, slot);
            t.targetID = kOwnID;
            t.active = 1;
            t.luminance = kOwnLuminance;
            setTargetAt(m, slot, t);
            setResultCodeAt(m, slot, 7);
        }
        // The standard mode has a result of its own beside those of the slots. Starting it at 7
        // makes a later 0xFFFF proof that it was cleared.
        setResultCodeAt(m, kStandard, 7);
        // With all 16 flags on, a flag that reads 0 afterwards was switched off by the
        // pre-process.
        setEnableFlags(m, std::vector<signed char>(16, 1));
        // Preset 7 is not a calibration preset, so a preset generation has to leave it to prepare
        // preset 28 and return to it at the end.
        setCurrentMode(m, m.colourModes() ? 1 : 7);
        select(m, {-1, m.colourModes() ? -1 : 0});
        // Started last, so that the setup's own writes do not count as calls of the pre-process. A
        // test that arranges more after this has to start the journal again.
        world_.journal().start();
    }
};

// The monitor has three colour modes and four target slots, so slots 0 to 2 belong to modes and
// slot 3 is the tail that no command entry can stand for.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusFlatWritesEveryEntryTheTailSlotsTheStandardModeAndTheSchedule)
{
    const Monitor& m = kG5PlusFlat;
    arrangeOwnTargets(m);
    // A calibration mode with the server's target, one not available (its target kept), a standard mode.
    Response c = withDate(
        command({entry("Calibration", 0, 1, true), entry("Calibration", 1, 0, true), entry("Standard", 2, 1, false)}));
    // 99 is a value the pre-process does not report, so the 0 checked below proves that it wrote
    // the output.
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    EXPECT_EQ(agentError, 0u);
    // A copy taken before the read-back, so library calls made by the checks below cannot enter
    // the counts.
    const twqz_test::SimJournal j = world_.journal();
    // The pairing is written before the first slot is selected. Slot 0 gets the server's target
    // straight away, while slot 1's own target is read first because it must be written back with
    // only its ID and active state changed. Index -1 then leaves the slots, so that the next
    // result and time go to the standard mode.
    EXPECT_TRUE(j.inOrder(
        {"DxCtrlGetModeCount", "DxCtrlGetSelfTargetCount", "DxCtrlSetSelfTargetPairing", "DxCtrlSetSelfTargetIndex 0",
         "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationResultTime",
         "DxCtrlSetSelfTargetIndex 1", "DxCtrlGetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationResultV4",
         "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfTargetIndex 2", "DxCtrlSetSelfTargetIndex 3",
         "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfTargetIndex -1", "DxCtrlSetSelfCalibrationResultV4",
         "DxCtrlSetSelfCalibrationResultTime", "DxCtrlSetEnableSelfCalibrationMode",
         "DxCtrlSetSelfCalibrationScheduleV2"}));
    // No keeper, no alert time, no preset switch, no reset, no wait on this generation.
    for (const char* f : {"DxCtrlSetCalibrationAlertTime", "DxCtrlSetMode", "DxCtrlSetPresetMode", "DxCtrlReset",
                          "DxCtrlGetEnableSelfCalibrationMode", "DxCtrlSetSelfCalibrationSchedule"})
        EXPECT_EQ(j.count(f), 0) << f;
    // The two time writes belong to slot 0, which got the server's target, and to the standard
    // mode. Slots 1 and 2 read kNoTime below without a time write of their own.
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationResultTime"), 2);
    EXPECT_TRUE(waits().empty());

    const DxCtrlSelfCalibrationTargetV3 server = targetAt(m, {-1, 0});
    EXPECT_EQ(server.targetID, kPrepared);
    EXPECT_EQ(server.active, 1);
    // The test target for list index i has 120 + 10 * i cd/m2, so index 0 gives 120.
    EXPECT_EQ(server.luminance, 120);
    EXPECT_EQ(server.gammaIndex, 9);
    // Entry 1 brings a target setting but is not available, and entry 2 is a standard mode without
    // one. Both end alike, so a setting in the command is not enough to make a slot active.
    for (int i : {1, 2}) {
        // Without a server target the monitor's own values stay, switched off and marked.
        const DxCtrlSelfCalibrationTargetV3 own = targetAt(m, {-1, i});
        EXPECT_EQ(own.targetID, kPrepared) << i;
        EXPECT_EQ(own.active, 0) << i;
        EXPECT_EQ(own.luminance, kOwnLuminance) << i;
        EXPECT_EQ(resultAt(m, {-1, i}).error, 0xFFFF) << i;
        EXPECT_TRUE(sameTime(resultTimeAt(m, {-1, i}), kNoTime)) << i;
    }
    EXPECT_EQ(resultAt(m, {-1, 0}).error, 0xFFFF);
    EXPECT_TRUE(sameTime(resultTimeAt(m, {-1, 0}), kStamped));
    // The slot no colour mode owns: off and marked, its result kept.
    const DxCtrlSelfCalibrationTargetV3 tail = targetAt(m, {-1, 3});
    EXPECT_EQ(tail.targetID, kPrepared);
    EXPECT_EQ(tail.active, 0);
    EXPECT_EQ(tail.luminance, kOwnLuminance);
    // The 7 from the setup is still there, whereas slots 1 and 2, which have entries in the
    // command, went to 0xFFFF.
    EXPECT_EQ(resultAt(m, {-1, 3}).error, 7);
    EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
    EXPECT_TRUE(sameTime(resultTimeAt(m, kStandard), kStamped));

    std::vector<signed char> flags(16, 0);
    // Only flag 15 ends up on. Flag 0 is off too, although slot 0 just received an active server
    // target, so on this generation the flags do not tell which slots are prepared.
    flags[15] = 1;
    EXPECT_EQ(enableFlags(m), flags);
    // One pairing entry per slot, each with all bits set, whatever the pairing was before.
    EXPECT_EQ(pairing(m), std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    DxCtrlSelfCalibrationScheduleV2 schedule{};
    ASSERT_EQ(DxCtrlGetSelfCalibrationScheduleV2(m.serial.c_str(), m.product.c_str(), &schedule), DXC_OK);
    EXPECT_EQ(schedule.timing, 1);
    // 720 hours are 30 days.
    EXPECT_EQ(schedule.intervalHours, 720);
    // Still the colour mode 1 from the setup, in line with the missing mode switch above.
    EXPECT_EQ(currentMode(m), 1);
}

// A preset has several sub-indexes here. The server's target goes into sub-index 1, and the other
// sub-indexes of a visited preset keep the monitor's values but are switched off.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusWritesTheServerTargetIntoSubIndexOneAndSwitchesTheRestOff)
{
    const Monitor& m = kG5Plus;
    arrangeOwnTargets(m);
    // Preset 28 with the server's target, 29 not available, 30 a standard entry, preset 7 not a calibration
    // preset at all.
    Response c = withDate(command({entry("Calibration", kAt28, 1, true), entry("Calibration", kAt29, 0, true),
                                   entry("Standard", kAt30, 1, true), entry("Calibration", kAt7, 1, true)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    EXPECT_EQ(agentError, 0u);
    const twqz_test::SimJournal j = world_.journal();
    // Sub-index 0 of preset 28 is switched off before sub-index 1 is selected. Only then does the
    // monitor change to preset 28 and reset its LUT, both ahead of the server's target. Return to
    // preset 7 comes last, after flags and schedule.
    EXPECT_TRUE(j.inOrder(
        {"DxCtrlSetCalibrationAlertTime 0", "DxCtrlGetEnableSelfCalibrationMode", "DxCtrlSetSelfIndex 28 0",
         "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfIndex 28 1", "DxCtrlSetPresetMode 28", "DxCtrlReset 3",
         "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationResultTime", "DxCtrlSetSelfIndex 29 4",
         "DxCtrlSetSelfIndex -1 0", "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationResultTime",
         "DxCtrlSetEnableSelfCalibrationMode", "DxCtrlSetSelfCalibrationSchedule", "DxCtrlSetPresetMode 7"}));
    // Slot results are not cleared on this generation; only the standard mode's.
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationResultV4"), 1);
    // Presets 28 and 29 have sub-indexes 0 to 4, and each is written once: 2 * 5 = 10. Preset 30,
    // a standard entry, and preset 7 add none.
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationTargetV3"), 10);
    // The single wait follows the switch to preset 28. Preset 29 gets no server target and so
    // needs no switch, and the return to preset 7 adds no wait.
    EXPECT_EQ(waits(), std::vector<double>{500});

    for (const Slot& slot : slotsOf(m)) {
        const DxCtrlSelfCalibrationTargetV3 t = targetAt(m, slot);
        // The entry for preset 30 is available and brings a target, yet its standard type keeps
        // all its sub-indexes out of the pre-process.
        if (slot.preset == 30) {
            EXPECT_EQ(t.targetID, kOwnID) << nameOf(slot);
            EXPECT_EQ(t.active, 1) << nameOf(slot);
            continue;
        }
        // Of all slots only this one takes the server's luminance, 120 + 10 * 2 = 140, and the
        // execution date. The other visited ones keep 333 and have no time.
        const bool server = slot == Slot{28, 1};
        EXPECT_EQ(t.targetID, kPrepared) << nameOf(slot);
        EXPECT_EQ(t.active, server ? 1 : 0) << nameOf(slot);
        EXPECT_EQ(t.luminance, server ? 120 + 10 * kAt28 : kOwnLuminance) << nameOf(slot);
        EXPECT_EQ(resultAt(m, slot).error, 7) << nameOf(slot);
        EXPECT_TRUE(sameTime(resultTimeAt(m, slot), server ? kStamped : kNoTime)) << nameOf(slot);
    }
    EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
    EXPECT_TRUE(sameTime(resultTimeAt(m, kStandard), kStamped));
    // Preset 30's flag was not visited and keeps the monitor's value.
    std::vector<signed char> flags(16, 1);
    // Flag 0 stands for preset 28 and flag 1 for preset 29. The unavailable 29 is switched off,
    // and 28 stays on.
    flags[1] = 0;
    EXPECT_EQ(enableFlags(m), flags);
    std::uint32_t alert = 99;
    ASSERT_EQ(DxCtrlGetCalibrationAlertTime(m.serial.c_str(), m.product.c_str(), &alert), DXC_OK);
    EXPECT_EQ(alert, 0u);
    EXPECT_EQ(scheduleTiming(m), 1);
    EXPECT_EQ(currentMode(m), 7);
    // The slot selection ends where the setup left it, on the standard mode, although the run
    // selected the sub-indexes of two presets in between.
    EXPECT_EQ(selected(m), (Slot{-1, 0}));
}

// This generation uses sub-index 0 only, so a visited preset means one target write. Unlike the
// G5Plus it also clears the slot's result.
TEST_F(SelfCalibrationG5PreProcessTest, G5WritesTheConvertedTargetAndClearsEachVisitedSlot)
{
    const Monitor& m = kG5;
    arrangeOwnTargets(m);
    // Index 99 lies outside the five-entry mode list. The G5 passes over it, as it does over
    // preset 7, and still returns kDeviceOk, whereas the colour-mode generation refuses an index
    // without a slot.
    Response c = withDate(command({entry("Calibration", kAt28, 1, true), entry("Calibration", kAt29, 0, true),
                                   entry("Standard", kAt30, 1, true), entry("Calibration", kAt7, 1, true),
                                   entry("Calibration", 99, 1, true)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    EXPECT_EQ(agentError, 0u);
    const twqz_test::SimJournal j = world_.journal();
    // The target read near the start belongs to the search for an earlier preparation, which has
    // to finish before a write replaces the evidence. For preset 28 the result is then cleared
    // before the target is written, and the time follows last.
    EXPECT_TRUE(j.inOrder(
        {"DxCtrlSetCalibrationAlertTime 0", "DxCtrlGetEnableSelfCalibrationMode", "DxCtrlSetSelfIndex 28 0",
         "DxCtrlGetSelfCalibrationTargetV3", "DxCtrlSetPresetMode 28", "DxCtrlReset 3",
         "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationResultTime",
         "DxCtrlSetSelfIndex 29 0", "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationTargetV3",
         "DxCtrlSetSelfIndex -1 0", "DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationResultTime",
         "DxCtrlSetEnableSelfCalibrationMode", "DxCtrlSetSelfCalibrationSchedule", "DxCtrlSetPresetMode 7"}));
    // One write each for presets 28 and 29, at sub-index 0.
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationTargetV3"), 2);
    EXPECT_EQ(waits(), std::vector<double>{500});

    DxCtrlSelfCalibrationTargetV3 expected =
        tw::netagent::device::TargetV3WithTargetSetting(device_test::v5::target(120 + 10 * kAt28));
    // The conversion knows nothing of the mark, so it is added here before the two targets are
    // compared as whole objects.
    expected.targetID = kPrepared;
    const DxCtrlSelfCalibrationTargetV3 server = targetAt(m, {28, 0});
    // The conversion's flag 0 is what this generation writes.
    EXPECT_EQ(std::memcmp(&server, &expected, sizeof server), 0);
    const DxCtrlSelfCalibrationTargetV3 own = targetAt(m, {29, 0});
    EXPECT_EQ(own.targetID, kPrepared);
    // The target of the unavailable preset stays active on the G5, unlike on the G5Plus. What
    // takes preset 29 out is its enable flag, expected to be 0 below.
    EXPECT_EQ(own.active, 1);
    EXPECT_EQ(own.luminance, kOwnLuminance);
    EXPECT_EQ(targetAt(m, {30, 0}).targetID, kOwnID);
    EXPECT_EQ(resultAt(m, {28, 0}).error, 0xFFFF);
    EXPECT_EQ(resultAt(m, {29, 0}).error, 0xFFFF);
    // Preset 30 was not visited, so its result is not cleared either.
    EXPECT_EQ(resultAt(m, {30, 0}).error, 7);
    EXPECT_TRUE(sameTime(resultTimeAt(m, {28, 0}), kStamped));
    EXPECT_TRUE(sameTime(resultTimeAt(m, {29, 0}), kNoTime));
    EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
    std::vector<signed char> flags(16, 1);
    flags[1] = 0;
    EXPECT_EQ(enableFlags(m), flags);
    EXPECT_EQ(currentMode(m), 7);
}

// An empty command still runs the steps that do not depend on entries: the pairing, the tail slot,
// the standard mode, the flags and the schedule.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusFlatWithAnEmptyListTouchesOnlyTheUnownedSlots)
{
    const Monitor& m = kG5PlusFlat;
    arrangeOwnTargets(m);
    Response c = withDate(command({}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    // Argument 2 is the slot index, after serial and product. Slot 3 is selected as the tail, and
    // -1 leads to the standard mode.
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetSelfTargetIndex", 2), (std::vector<std::string>{"3", "-1"}));
    // These slots belong to colour modes that the command does not name, so they stay active with
    // the monitor's own target and result.
    for (int i : {0, 1, 2}) {
        const DxCtrlSelfCalibrationTargetV3 t = targetAt(m, {-1, i});
        EXPECT_EQ(t.targetID, kOwnID) << i;
        EXPECT_EQ(t.active, 1) << i;
        EXPECT_EQ(resultAt(m, {-1, i}).error, 7) << i;
    }
    EXPECT_EQ(targetAt(m, {-1, 3}).targetID, kPrepared);
    EXPECT_EQ(targetAt(m, {-1, 3}).active, 0);
    EXPECT_EQ(resultAt(m, {-1, 3}).error, 7);
    EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
    EXPECT_TRUE(sameTime(resultTimeAt(m, kStandard), kStamped));
    EXPECT_EQ(pairing(m), std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
    // The flags are the same as after a full list, so they do not depend on the entries.
    std::vector<signed char> flags(16, 0);
    flags[15] = 1;
    EXPECT_EQ(enableFlags(m), flags);
    EXPECT_EQ(scheduleTiming(m), 1);
}

TEST_F(SelfCalibrationG5PreProcessTest, G5PlusFlatWithMoreModesThanTargetsSkipsTheTailStep)
{
    // Six modes against four slots means that each slot has a mode, so there is no tail to switch
    // off. The selections go straight from 0 to -1.
    install(worldWith(g5PlusFlatModel().set("modeCount", "6")));
    const Monitor& m = kG5PlusFlat;
    arrangeOwnTargets(m);
    Response c = withDate(command({entry("Calibration", 0, 1, true)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetSelfTargetIndex", 2), (std::vector<std::string>{"0", "-1"}));
    // Slot 3 now belongs to the fourth mode, which the command does not name, and keeps the
    // monitor's own target.
    EXPECT_EQ(targetAt(m, {-1, 3}).targetID, kOwnID);
}

// Each case lets the selection of slot 2 return another code. A time-out is taken as success, and
// the other codes end the run and come back to the caller unchanged.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusFlatSelectionOfTheThirdModeDecidesTheOutcome)
{
    struct Case {
        std::int32_t code;
        int expected;
    };
    for (const Case& k : {Case{kDeviceTimeout, kDeviceOk}, Case{DXC_E_ARGUMENT, DXC_E_ARGUMENT},
                          Case{kDeviceFailure, kDeviceFailure}}) {
        SCOPED_TRACE(twqz_test::hexCode(k.code));
        install(world());
        const Monitor& m = kG5PlusFlat;
        arrangeOwnTargets(m);
        // A timing of 2 differs from the 1 that the pre-process writes, so the checks below can
        // tell whether the run got as far as the schedule.
        setIdleSchedule(m, 2);
        world_.journal().start();
        Response c = withDate(command(
            {entry("Calibration", 0, 1, true), entry("Calibration", 1, 1, true), entry("Calibration", 2, 1, true)}));
        // The slots are selected in the order 0, 1, 2, so the third call is the selection of slot
        // 2.
        addFault("DxCtrlSetSelfTargetIndex", 3, k.code);
        device_test::LogCapture log;
        unsigned agentError = 99;
        EXPECT_CODE(k.expected, controllerOf(m)->executePreProcess(&c, &agentError));
        // Removed before the read-back, which uses the same library.
        clearFaults();
        EXPECT_EQ(agentError, 0u);
        // The pairing is in place in each case, because it is written before the first slot
        // selection.
        EXPECT_EQ(pairing(m), std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
        EXPECT_EQ(targetAt(m, {-1, 0}).luminance, 120);
        const twqz_test::SimJournal j = world_.journal();
        const auto errors = [&] {
            std::vector<std::string> out;
            const auto lines = log.lines();
            const auto priorities = log.priorities();
            // Poco numbers its priorities from the most severe upwards, so a value at or below
            // PRIO_ERROR means an error or worse.
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (priorities[i] <= Poco::Message::PRIO_ERROR)
                    out.push_back(lines[i]);
            return out;
        };
        if (k.expected == kDeviceOk) {
            // The time-out counts as success: the operation went on to the end.
            EXPECT_EQ(scheduleTiming(m), 1);
            EXPECT_TRUE(errors().empty());
            continue;
        }
        // Nothing is rolled back. Slot 1 keeps its new 120 + 10 * 1 = 130 cd/m2, and slot 2 was
        // not reached.
        EXPECT_EQ(targetAt(m, {-1, 1}).luminance, 130);
        EXPECT_EQ(targetAt(m, {-1, 2}).targetID, kOwnID);
        EXPECT_EQ(j.count("DxCtrlSetEnableSelfCalibrationMode"), 0);
        EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationScheduleV2"), 0);
        // Flags and schedule come after the slots, so a run that stops at a slot leaves both as
        // they were.
        EXPECT_EQ(enableFlags(m), std::vector<signed char>(16, 1));
        EXPECT_EQ(scheduleTiming(m), 2);
        // The failure is logged exactly once, with the code in decimal as it was returned.
        EXPECT_EQ(errors(), (std::vector<std::string>{"<Monitor> RK143(50000003) Failed to execute pre process " +
                                                      std::to_string(k.code) + "."}));
    }
}

// The whole list is checked before the first write, so one bad entry cannot leave the monitor half
// prepared.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusFlatRefusesAnIndexNamingNoSlotBeforeAnyWrite)
{
    // The slots are 0 to 3, so 4 is the first index past the end. 15 and 16 lie on either side of
    // the end of the flag array. 0xFFFFFFFF read as a signed number is -1, which would select the
    // standard mode instead of failing.
    for (unsigned index : {4u, 15u, 16u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(index);
        install(world());
        const Monitor& m = kG5PlusFlat;
        arrangeOwnTargets(m);
        // The valid entry stands first, so a check made entry by entry while writing would already
        // have changed slot 0.
        Response c = withDate(command({entry("Calibration", 0, 1, true), entry("Calibration", index, 1, true)}));
        unsigned agentError = 99;
        EXPECT_CODE(kDeviceOutOfRange, controllerOf(m)->executePreProcess(&c, &agentError));
        // No setter ran at all, not even the one for the pairing, which needs nothing from the
        // entries.
        EXPECT_TRUE(world_.journal().functions("DxCtrlSet").empty());
        EXPECT_EQ(targetAt(m, {-1, 0}).targetID, kOwnID);
        EXPECT_EQ(resultAt(m, kStandard).error, 7);
    }
}

// The server's target belongs into sub-index 1. With a count of 1 only sub-index 0 exists, which
// is the one that gets switched off.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusWithOneSubIndexWritesNoServerTargetYetEnablesTheMode)
{
    install(worldWith(g5PlusModel().set("selfIndexCount", "1")));
    const Monitor& m = kG5Plus;
    arrangeOwnTargets(m);
    // The factory makes such a monitor a G5; this generation's operation is asked directly.
    tw::netagent::device::MonitorControlSelfCalibrationG5Plus controller(m.serial, m.product);
    Response c = withDate(command({entry("Calibration", kAt28, 1, true)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controller.executePreProcess(&c, &agentError));
    const DxCtrlSelfCalibrationTargetV3 t = targetAt(m, {28, 0});
    EXPECT_EQ(t.targetID, kPrepared);
    EXPECT_EQ(t.active, 0);
    EXPECT_EQ(t.luminance, kOwnLuminance);
    EXPECT_TRUE(sameTime(resultTimeAt(m, {28, 0}), kNoTime));
    // The flag follows the entry's availability, not whether a server target found a place, so it
    // is on although the slot is inactive.
    EXPECT_EQ(enableFlags(m)[0], 1);
    // The switch to the preset is tied to sub-index 1, so neither it nor its wait happens here.
    EXPECT_EQ(world_.journal().count("DxCtrlSetPresetMode", m.serial + " " + m.product + " 28"), 0);
    EXPECT_TRUE(waits().empty());
}

// With this feature the steps around the target are left out: no preset switch, hence no wait and
// no return, and no LUT reset. The target itself is written as usual.
TEST_F(SelfCalibrationG5PreProcessTest, G5PlusOnAMediaEmulationMonitorKeepsItsPresetAndLut)
{
    install(worldWith(g5PlusModel().addFeatures("MediaEmu")));
    const Monitor& m = kG5Plus;
    arrangeOwnTargets(m);
    Response c = withDate(command({entry("Calibration", kAt28, 1, true)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    const twqz_test::SimJournal j = world_.journal();
    EXPECT_EQ(j.count("DxCtrlSetPresetMode"), 0);
    EXPECT_EQ(j.count("DxCtrlReset"), 0);
    EXPECT_TRUE(waits().empty());
    EXPECT_EQ(targetAt(m, {28, 1}).active, 1);
    EXPECT_EQ(targetAt(m, {28, 1}).luminance, 120 + 10 * kAt28);
}

// The agent error is reported only if a slot carries the prepared mark and the standard mode's
// result is 0. With 0xFFFF or 5 as the result, or without a mark, it stays 0.
TEST_F(SelfCalibrationG5PreProcessTest, G5ReportsAnEarlierPreparationThatRanAndStillWritesEverything)
{
    struct Case {
        const char* what;
        std::uint16_t standardCode;
        bool prepared;
        unsigned agentError;
    };
    for (const Case& k : {Case{"prepared and run", 0, true, 70001}, Case{"prepared, not run", 0xFFFF, true, 0},
                          Case{"prepared, failed", 5, true, 0}, Case{"nothing prepared", 0, false, 0}}) {
        SCOPED_TRACE(k.what);
        install(world());
        const Monitor& m = kG5;
        arrangeOwnTargets(m);
        // The marked preset 30 is not named in the command, so the search has to look beyond the
        // presets about to be written.
        if (k.prepared)
            markTargetAt(m, {30, 0}, kPrepared, 0);
        setResultCodeAt(m, kStandard, k.standardCode);
        // Started again, because the mark and the result code were set after arrangeOwnTargets.
        world_.journal().start();
        Response c = withDate(command({entry("Calibration", kAt28, 1, true)}));
        unsigned agentError = 99;
        ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
        // The error is a report beside the return code, not a failure. The call returns kDeviceOk
        // in all four cases and the writes below take place.
        EXPECT_EQ(agentError, k.agentError);
        EXPECT_EQ(targetAt(m, {28, 0}).luminance, 120 + 10 * kAt28);
        EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
        EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationSchedule"), 1);
        EXPECT_EQ(world_.journal().count("DxCtrlSetEnableSelfCalibrationMode"), 1);
    }
}

// Availability alone decides here. An available entry without a setting gets the conversion of a
// default-made TargetSetting instead of keeping the monitor's own target, and it is stamped with
// the date.
TEST_F(SelfCalibrationG5PreProcessTest, G5ConvertsAnAbsentTargetSettingWhenTheModeIsAvailable)
{
    const Monitor& m = kG5;
    arrangeOwnTargets(m);
    Response c = withDate(command({entry("Calibration", kAt28, 1, false)}));
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
    DxCtrlSelfCalibrationTargetV3 expected = tw::netagent::device::TargetV3WithTargetSetting(tw::TargetSetting{});
    expected.targetID = kPrepared;
    const DxCtrlSelfCalibrationTargetV3 written = targetAt(m, {28, 0});
    EXPECT_EQ(std::memcmp(&written, &expected, sizeof written), 0);
    EXPECT_TRUE(sameTime(resultTimeAt(m, {28, 0}), kStamped));
}

TEST_F(SelfCalibrationG5PreProcessTest, NearUnityGainsResetThe3DLutOnThePresetGenerations)
{
    struct Case {
        double blue;
        bool reset;
    };
    for (const Monitor& m : {kG5, kG5Plus}) {
        for (const Case& k :
             {Case{1.0, true}, Case{0.9999995, true}, Case{1.0000009, true}, Case{0.99999, false}, Case{0.5, false}}) {
            SCOPED_TRACE(m.kind + ", blue gain " + std::to_string(k.blue));
            install(world());
            // The middle colour matrix of preset 28 carries the gains as its row sums.
            setCurrentMode(m, 28);
            // The row sums are 1, 1 and k.blue, so blue is the only gain that varies.
            const double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, k.blue};
            ASSERT_EQ(DxCtrlSetColorMatrix(m.serial.c_str(), m.product.c_str(), 1, matrix), DXC_OK);
            arrangeOwnTargets(m);
            Response c = withDate(command({entry("Calibration", kAt28, 1, true)}));
            unsigned agentError = 99;
            ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
            EXPECT_EQ(world_.journal().count("DxCtrlReset"), k.reset ? 1 : 0);
            // The wait is there with and without the reset, so it belongs to the preset switch.
            EXPECT_EQ(waits(), std::vector<double>{500});
        }
    }
}

// Without a readable date the command's date value is used although its present flag is false.
// This holds on all three generations.
TEST_F(SelfCalibrationG5PreProcessTest, WithoutAReadableDateTheCommandsConstructionTimeIsStamped)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(world());
        arrangeOwnTargets(m);
        Response c = command({entry("Calibration", m.colourModes() ? 0 : kAt28, 1, true)});
        ASSERT_FALSE(c.ForceExecutionDate.present);
        // Taken from the command before the run, so that the stamp is compared with this very
        // value and not with a later reading of the clock.
        const DxCtrlSelfCalibrationClockTime made =
            tw::netagent::GetSelfCalClockTimeFromDateTime(c.ForceExecutionDate.value);
        unsigned agentError = 99;
        ASSERT_CODE(kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
        EXPECT_TRUE(sameTime(resultTimeAt(m, kStandard), made));
        EXPECT_EQ(made.year, Poco::DateTime().year());
    }
}

TEST_F(SelfCalibrationG5PreProcessTest, PresetGenerationsEndInTheirModeAlsoAfterAFailure)
{
    // The wait counts show how far each run got. The second reset belongs to preset 29 and comes
    // after its wait, hence 2. The fourth selection is the G5's first one for writing, before any
    // switch, hence 0. On the G5Plus it is sub-index 3 of preset 28, after the switch at sub-index
    // 1, hence 1.
    struct Case {
        const char* failing; // nullptr: none
        long call;
        std::size_t waitsG5, waitsG5Plus;
    };
    // The G5 looks for an earlier preparation first (three selections); the G5Plus switches at sub-index 1.
    const std::vector<Case> cases = {{nullptr, 0, 2, 2},
                                     {"DxCtrlReset", 2, 2, 2},
                                     {"DxCtrlSetSelfIndex", 4, 0, 1},
                                     {"DxCtrlSetSelfCalibrationSchedule", 1, 2, 2}};
    for (const Monitor& m : {kG5, kG5Plus}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(m.kind + ", " + (k.failing ? k.failing : "no failure"));
            install(world());
            arrangeOwnTargets(m);
            // Preset 3 instead of the setup's 7, so a return to a fixed preset would not pass.
            setCurrentMode(m, 3);
            world_.journal().start();
            if (k.failing)
                addFault(k.failing, k.call, DXC_E_FAILURE);
            Response c =
                withDate(command({entry("Calibration", kAt28, 1, true), entry("Calibration", kAt29, 1, true)}));
            unsigned agentError = 99;
            // The code of the failed step is returned, and the way back to the old preset does not
            // replace it.
            EXPECT_CODE(k.failing ? DXC_E_FAILURE : kDeviceOk, controllerOf(m)->executePreProcess(&c, &agentError));
            clearFaults();
            EXPECT_EQ(currentMode(m), 3);
            // Each wait is the one settle wait of 500 ms, after a switch to a calibration preset.
            const std::vector<double> w = waits();
            EXPECT_EQ(w.size(), m.kind == kG5.kind ? k.waitsG5 : k.waitsG5Plus);
            for (double ms : w)
                EXPECT_EQ(ms, 500);
        }
    }
}

// Joins the steps end to end: prepare, start the run, let simulated time pass, then read the
// result from the slot where each generation puts the server's target.
TEST_F(SelfCalibrationG5PreProcessTest, ThePreparedMonitorCalibratesEachPreparedSlotInWorldTime)
{
    struct Case {
        const Monitor* monitor;
        unsigned index;
        Slot slot;
    };
    // The same entry lands at sub-index 0 on the G5 and at sub-index 1 on the G5Plus. On the
    // colour-mode monitor the list index is the slot itself.
    for (const Case& k : {Case{&kG5, kAt29, {29, 0}}, Case{&kG5Plus, kAt29, {29, 1}}, Case{&kG5PlusFlat, 1, {-1, 1}}}) {
        const Monitor& m = *k.monitor;
        SCOPED_TRACE(m.kind);
        install(world());
        Response c = withDate(command({entry("Calibration", k.index, 1, true)}));
        Poco::SharedPtr<MonitorControl> controller = controllerOf(m);
        unsigned agentError = 99;
        ASSERT_CODE(kDeviceOk, controller->executePreProcess(&c, &agentError));
        ASSERT_CODE(kDeviceOk, controller->executeSelfCalibrationImmediately());
        // Starting the run does not wait for it, so the slot still holds the cleared result.
        EXPECT_EQ(resultAt(m, k.slot).error, 0xFFFF);
        // The run progresses in simulated time, so without this step it would not finish.
        world_.sim().world()->clock().advance(60000);

        bool running = true;
        ASSERT_CODE(kDeviceOk, controller->getSelfCalibrationStatus(&running));
        EXPECT_FALSE(running);
        const DxCtrlSelfCalibrationResultV4 result = resultAt(m, k.slot);
        EXPECT_EQ(result.error, 0);
        // The server's target: 120 + 10 * index cd/m2 on D65.
        const double luminance = 120 + 10 * k.index;
        EXPECT_NEAR(result.whiteLuminance, luminance, luminance * 0.05);
        EXPECT_NEAR(result.white.x, 0.3127, 0.01);
        EXPECT_NEAR(result.white.y, 0.3290, 0.01);
        const DxCtrlSelfCalibrationClockTime when = resultTimeAt(m, k.slot);
        // The run replaces the prepared 2031 date with its own time on the world's clock.
        EXPECT_FALSE(sameTime(when, kStamped));
        EXPECT_EQ(when.year, 2026);
        // The standard mode ran as well and reports success.
        tw::netagent::ResultCode status = tw::netagent::ResultMonitorControlFailed;
        unsigned selfError = 99, statusError = 99;
        ASSERT_CODE(kDeviceOk, controller->getStandardModeSelfCalibrationStatus(&status, &selfError, &statusError));
        EXPECT_EQ(status, tw::netagent::ResultSucceeded);
    }
}
