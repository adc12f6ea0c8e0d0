// The three G5-generation self-calibration controllers: kinds, standard-mode status, target search and cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/DateTime.h>
#include <Poco/SharedPtr.h>
#include <Poco/Timestamp.h>
#include <Poco/Timezone.h>

#include "data/ResultCodes.h"
#include "device/DeviceResultCodes.h"
#include "device/MonitorControl.h"
#include "dxc/DxCtrl.h"
#include "sim/SimClock.h"
#include "sim/World.h"
#include "tests/DeviceTestSupport.h"
#include "tests/G5TestWorlds.h"
#include "twqz_test/ResultCodeAssert.h"

using tw::netagent::device::kDeviceOk;
using tw::netagent::device::MonitorControl;
using namespace device_test::g5;

namespace {

// These values are stored as targetID. The tests rely on 60000 counting as applied, which blocks a
// cancel, on 61000 being a target a cancel may withdraw, and on 62000 being what the cancel leaves
// behind.
constexpr std::uint16_t kApplied = 60000;
constexpr std::uint16_t kPrepared = 61000;
constexpr std::uint16_t kCancelled = 62000;

// Library functions that change what the monitor stores; selecting a slot or a mode changes nothing stored.
bool writes(const std::string& function)
{
    // This exclusion has to come first, because both names also begin with "DxCtrlSet" and would
    // pass the prefix test below.
    if (function == "DxCtrlSetSelfIndex" || function == "DxCtrlSetSelfTargetIndex")
        return false;
    // Searching backwards from position 0 can match only at the very start, so each term is a
    // starts-with test: "DxCtrlSetMode" passes, "DxCtrlGetSelfCalibrationResultV4" does not.
    return function.rfind("DxCtrlSet", 0) == 0 || function.rfind("DxCtrlSave", 0) == 0 ||
           function.rfind("DxCtrlReset", 0) == 0;
}

// Keeps the order and the repeats of the journal, so an empty result means that none of the
// recorded calls was a write.
std::vector<std::string> writesIn(const twqz_test::SimJournal& journal)
{
    std::vector<std::string> out;
    for (const std::string& f : journal.functions())
        if (writes(f))
            out.push_back(f);
    return out;
}

// The cleared selection differs by monitor: with colour modes both numbers are -1, otherwise the
// second stays 0. Tests use this value both to clear the selection and to check that a call
// cleared it.
Slot noSlot(const Monitor& m) { return m.colourModes() ? Slot{-1, -1} : Slot{-1, 0}; }

} // namespace

// Adds a start state for the cancel tests in which the targets, the standard result, the flags and
// the schedule all hold something other than what a cancel leaves. An item the cancel skipped can
// therefore be told from one it reset.
class SelfCalibrationG5Test : public G5Fixture {
protected:
    // Every slot marked prepared and switched on, the standard result not run yet, the flags on, a schedule due.
    void arrangePrepared(const Monitor& m)
    {
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, kPrepared, 1);
        // Must not be 0 here: a cancel on the G5 monitor refuses when the standard result is
        // already 0.
        setResultCodeAt(m, kStandard, 0xFFFF);
        setEnableFlags(m, std::vector<signed char>(16, 1));
        setIdleSchedule(m, 1);
        // Comes last so that the test begins with no slot selected, whatever the steps above
        // selected.
        select(m, noSlot(m));
    }
};

TEST_F(SelfCalibrationG5Test, FactoryGivesEachGenerationItsKind)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        Poco::SharedPtr<MonitorControl> c = controllerOf(m);
        ASSERT_FALSE(c.isNull());
        EXPECT_EQ(c->monitorType(), m.kind);
        EXPECT_TRUE(c->isSelfCalibration());
        EXPECT_FALSE(c->isSelfCorrection());
        // The flat property has to agree with the test table, because the other tests choose
        // selection and schedule functions by colourModes().
        EXPECT_EQ(c->isModeFlat(), m.colourModes());
    }
}

// Each case checks the status, the two error outputs and two side conditions: nothing is stored,
// and the selection ends cleared even though a slot was selected before the query.
TEST_F(SelfCalibrationG5Test, StandardModeStatusFollowsTheStoredResultAndLeavesNoSlotSelected)
{
    struct Case {
        const char* what;
        std::uint16_t code;
        bool appliedInSomeSlot;
        tw::netagent::ResultCode status;
        unsigned selfError, agentError;
    };
    // The rows fix the precedence. 0xFFFF means not executed even if an applied target exists;
    // with code 0 an applied target turns success into cancelled with agent error 70002; any other
    // code, such as 5, is a failure and comes back as the self error.
    const std::vector<Case> cases = {
        {"not run yet", 0xFFFF, false, tw::netagent::ResultSelfCalibrationNotExecuted, 0, 0},
        {"not run yet, applied target stored", 0xFFFF, true, tw::netagent::ResultSelfCalibrationNotExecuted, 0, 0},
        {"done, applied target still there", 0, true, tw::netagent::ResultSelfCalibrationCanceled, 0, 70002},
        {"done", 0, false, tw::netagent::ResultSucceeded, 0, 0},
        {"error 5", 5, false, tw::netagent::ResultSelfCalibrationFailed, 5, 0},
    };
    for (const Monitor& m : monitors()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(m.kind + ", " + c.what);
            // A fresh world per case keeps the applied target of one row from reaching the next.
            install(world());
            const std::vector<Slot> slots = slotsOf(m);
            // The middle slot is used so that the search has to go past the first one: with three
            // slots, 3 / 2 gives position 1.
            if (c.appliedInSomeSlot)
                markTargetAt(m, slots[slots.size() / 2], kApplied, 1);
            setResultCodeAt(m, kStandard, c.code);
            select(m, slots.front()); // the query must not read the result of this slot
            world_.journal().start();

            // The outputs start with values no case expects, so an output the call never wrote
            // fails the comparison.
            tw::netagent::ResultCode status = tw::netagent::ResultMonitorControlFailed;
            unsigned selfError = 99, agentError = 99;
            ASSERT_CODE(kDeviceOk,
                        controllerOf(m)->getStandardModeSelfCalibrationStatus(&status, &selfError, &agentError));
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(selfError, c.selfError);
            EXPECT_EQ(agentError, c.agentError);
            // Selecting slots is allowed during the query because writes() does not count it.
            EXPECT_TRUE(writesIn(world_.journal()).empty());
            EXPECT_EQ(selected(m), noSlot(m));
        }
    }
}

// On a library failure the status output reads ResultSucceeded, so a caller has to check the
// returned code before it looks at the status.
TEST_F(SelfCalibrationG5Test, StandardModeStatusFailureReturnsTheCodeWithOutputsZero)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        // The number is the call that fails, counted from 1, so here the first read of the result
        // already fails.
        install(world().fault("DxCtrlGetSelfCalibrationResultV4", 1, DXC_E_FAILURE));
        tw::netagent::ResultCode status = tw::netagent::ResultMonitorControlFailed;
        unsigned selfError = 99, agentError = 99;
        EXPECT_CODE(DXC_E_FAILURE,
                    controllerOf(m)->getStandardModeSelfCalibrationStatus(&status, &selfError, &agentError));
        EXPECT_EQ(status, tw::netagent::ResultSucceeded);
        EXPECT_EQ(selfError, 0u);
        EXPECT_EQ(agentError, 0u);
    }
}

// Both searches walk the slots in order and stop early. The selections in the journal show how far
// each one got.
TEST_F(SelfCalibrationG5Test, G5TargetSearchDecidesAtTheFirstSlotThatSettlesIt)
{
    const std::vector<Slot> slots = slotsOf(kG5);
    // Three slots are needed so that one is left after 29, which the first search must not select.
    ASSERT_EQ(slots.size(), 3u);
    markTargetAt(kG5, {29, 0}, kApplied, 1);
    Poco::SharedPtr<MonitorControl> c = controllerOf(kG5);

    world_.journal().start();
    // Slot 28 is not applied, so the search for any applied slot goes on; slot 29 is applied and
    // settles it.
    EXPECT_TRUE(c->existsTargetWithIndex(kApplied, false));
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetSelfIndex", 2), (std::vector<std::string>{"28 0", "29 0"}));

    // Starting the journal again drops the selections of the first search, which would otherwise
    // stand in front of the single one expected below.
    world_.journal().start();
    // With true every slot has to be applied, so slot 28 alone already makes the answer false.
    EXPECT_FALSE(c->existsTargetWithIndex(kApplied, true));
    EXPECT_EQ(world_.journal().argsOf("DxCtrlSetSelfIndex", 2), (std::vector<std::string>{"28 0"}));
}

TEST_F(SelfCalibrationG5Test, TargetSearchOverEveryGeneration)
{
    struct Case {
        const char* what;
        // A function rather than a finished model, so that each case changes its own fresh copy.
        twqz_test::ModelSpec (*model)();
        const char* attribute;
        const char* value;
        bool markAll;
        // Expected answers for "at least one slot" and "every slot". The rows with zero indices or
        // zero targets expect false for both, although they ask for all slots to be marked.
        bool any, all;
    };
    const std::vector<Case> cases = {
        {"G5, every slot", g5Model, "", "", true, true, true},
        {"G5, none", g5Model, "", "", false, false, false},
        {"G5Plus, every slot", g5PlusModel, "", "", true, true, true},
        {"G5Plus, none", g5PlusModel, "", "", false, false, false},
        {"G5Plus without self indices", g5PlusModel, "selfIndexCount", "0", true, false, false},
        {"G5PlusFlat, every slot", g5PlusFlatModel, "", "", true, true, true},
        {"G5PlusFlat, none", g5PlusFlatModel, "", "", false, false, false},
        {"G5PlusFlat without targets", g5PlusFlatModel, "selfTargets", "0", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twqz_test::ModelSpec model = c.model();
        // An empty attribute name leaves the model as built; its first character is then the
        // terminator, which tests as false.
        if (*c.attribute)
            model.set(c.attribute, c.value);
        install(worldWith(model));
        // Finds the monitor description again by product name. A model that is neither G5 nor
        // G5Plus is taken as G5PlusFlat, so a further model would need its own branch.
        const Monitor& m =
            model.product() == kG5.product ? kG5 : (model.product() == kG5Plus.product ? kG5Plus : kG5PlusFlat);
        // The negative rows store prepared targets instead of leaving the slots alone, so the
        // search has to compare the ID and not merely find a target.
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, c.markAll ? kApplied : kPrepared, 1);
        Poco::SharedPtr<MonitorControl> controller = controllerOf(m);
        EXPECT_EQ(controller->existsTargetWithIndex(kApplied, false), c.any);
        // No slot at all is never "every slot applied".
        EXPECT_EQ(controller->existsTargetWithIndex(kApplied, true), c.all);
    }
}

// The search returns only a bool, so a caller cannot tell a library failure from "not found". All
// slots are applied here, which means that a false answer can only come from the fault.
TEST_F(SelfCalibrationG5Test, TargetSearchAnswersFalseOnALibraryFailure)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(world());
        for (const Slot& slot : slotsOf(m))
            markTargetAt(m, slot, kApplied, 1);
        Poco::SharedPtr<MonitorControl> c = controllerOf(m);
        addFault("DxCtrlGetSelfCalibrationTargetV3", 1, DXC_E_FAILURE);
        EXPECT_FALSE(c->existsTargetWithIndex(kApplied, false));
        // The first fault has to go before the second is set, so that the next answer depends on
        // the failing selection alone.
        clearFaults();
        // The second selection fails, not the first: slot one is applied, so the search for every
        // slot must go on and meets the error there. Monitors with colour modes select through a
        // different function.
        addFault(m.colourModes() ? "DxCtrlSetSelfTargetIndex" : "DxCtrlSetSelfIndex", 2, DXC_E_ARGUMENT);
        EXPECT_FALSE(c->existsTargetWithIndex(kApplied, true));
    }
}

// A refusal is not a failure of the call: it returns kDeviceOk and reports the reason, 70002,
// through agentError. Callers need to look at both.
TEST_F(SelfCalibrationG5Test, CancelRefusesWithoutWritingWhileATargetIsApplied)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(world());
        arrangePrepared(m);
        const std::vector<Slot> slots = slotsOf(m);
        // The applied target sits in the last slot, so the whole search has to finish before the
        // first write. A cancel that wrote while searching would already have changed the front
        // slot, which is checked at the end.
        markTargetAt(m, slots.back(), kApplied, 1);
        world_.journal().start();
        unsigned agentError = 99;
        EXPECT_CODE(kDeviceOk, controllerOf(m)->executeCancelProcess(nullptr, &agentError));
        EXPECT_EQ(agentError, 70002u);
        EXPECT_TRUE(writesIn(world_.journal()).empty());
        EXPECT_EQ(targetAt(m, slots.front()).targetID, kPrepared);
    }
}

TEST_F(SelfCalibrationG5Test, G5CancelRefusesWhenTheStandardModeAlreadySucceeded)
{
    arrangePrepared(kG5);
    // Replaces the 0xFFFF from the preparation, so that the standard result alone is the reason to
    // refuse; none of the targets is applied.
    setResultCodeAt(kG5, kStandard, 0);
    // A slot is selected beforehand so that the check of the selection below proves that the
    // refusal clears it as well.
    select(kG5, {28, 0});
    world_.journal().start();
    unsigned agentError = 99;
    EXPECT_CODE(kDeviceOk, controllerOf(kG5)->executeCancelProcess(nullptr, &agentError));
    // This reason has its own number, apart from the 70002 of an applied target.
    EXPECT_EQ(agentError, 70004u);
    EXPECT_TRUE(writesIn(world_.journal()).empty());
    EXPECT_EQ(selected(kG5), noSlot(kG5));
    for (const Slot& slot : slotsOf(kG5))
        EXPECT_EQ(targetAt(kG5, slot).targetID, kPrepared) << nameOf(slot);
}

// Checks the order of the writes first and then the stored state. Values outside the cancel, such
// as the luminance and the current mode, are set or noted beforehand so that they can be compared
// afterwards.
TEST_F(SelfCalibrationG5Test, CancelPutsEveryTargetAndTheStandardModeBackToIdleInOrder)
{
    // The world clock at 23:59:59 local time: the minute is written, the seconds dropped.
    const Poco::DateTime local(2026, 3, 14, 23, 59, 59);
    // timestamp() reads the fields as if they were UTC, so the zone offset is subtracted to get
    // the instant whose local time is 23:59:59. With an offset of 3600 seconds this is 22:59:59
    // UTC. Both terms are in milliseconds.
    const double utcMs = static_cast<double>(local.timestamp().epochMicroseconds()) / 1000.0 -
                         static_cast<double>(Poco::Timezone::tzd()) * 1000.0;

    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(world());
        // advance() takes a distance and not a time, hence the difference to the current clock.
        world_.sim().world()->clock().advance(utcMs - world_.sim().world()->clock().nowMs());
        arrangePrepared(m);
        const std::vector<Slot> slots = slotsOf(m);
        // One target already cancelled (and off): it is not written again.
        markTargetAt(m, slots.front(), kCancelled, 0);
        DxCtrlSelfCalibrationResultV4 standard = resultAt(m, kStandard);
        standard.whiteLuminance = 123.5;
        // Writes back the result just read with only the luminance changed. The call takes no
        // slot, so which result it reaches depends on the selection at that moment; nothing that
        // selects may come between the read and this write.
        ASSERT_EQ(DxCtrlSetSelfCalibrationResultV4(m.serial.c_str(), m.product.c_str(), standard), DXC_OK);
        select(m, noSlot(m));
        const std::int32_t mode = currentMode(m);
        world_.journal().start();

        unsigned agentError = 99;
        ASSERT_CODE(kDeviceOk, controllerOf(m)->executeCancelProcess(nullptr, &agentError));
        EXPECT_EQ(agentError, 0u);
        const twqz_test::SimJournal j = world_.journal();
        // The slot already cancelled is skipped, so three slots give two writes.
        EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationTargetV3"), static_cast<int>(slots.size()) - 1);
        // The order runs from the targets to the standard result and its time, then the enable
        // flags and the schedule last.
        std::vector<std::string> order = {"DxCtrlSetSelfCalibrationTargetV3", "DxCtrlSetSelfCalibrationResultV4",
                                          "DxCtrlSetSelfCalibrationResultTime"};
        // The pairing exists in this sequence only for monitors with colour modes, and it comes
        // before the flags are switched off.
        if (m.colourModes())
            order.push_back("DxCtrlSetSelfTargetPairing");
        order.push_back("DxCtrlSetEnableSelfCalibrationMode");
        order.push_back(m.colourModes() ? "DxCtrlSetSelfCalibrationScheduleV2" : "DxCtrlSetSelfCalibrationSchedule");
        EXPECT_TRUE(j.inOrder(order));
        // The cancel works without switching modes and without waiting, so the mode noted earlier
        // must still be current.
        EXPECT_EQ(j.count("DxCtrlSetPresetMode") + j.count("DxCtrlSetMode"), 0);
        EXPECT_TRUE(waits().empty());
        EXPECT_EQ(selected(m), noSlot(m));
        EXPECT_EQ(currentMode(m), mode);

        for (const Slot& slot : slots) {
            const DxCtrlSelfCalibrationTargetV3 t = targetAt(m, slot);
            EXPECT_EQ(t.targetID, kCancelled) << nameOf(slot);
            // G5 keeps each target's own flag; the others switch every target off.
            const bool keptOn = m.kind == kG5.kind && !(slot == slots.front());
            EXPECT_EQ(t.active, keptOn ? 1 : 0) << nameOf(slot);
        }
        const DxCtrlSelfCalibrationResultV4 result = resultAt(m, kStandard);
        EXPECT_EQ(result.error, 0);
        // Only the error code changes; the measured value stored before survives. 123.5 is exact
        // in binary, so a plain comparison works.
        EXPECT_EQ(result.whiteLuminance, 123.5);
        const DxCtrlSelfCalibrationClockTime when = resultTimeAt(m, kStandard);
        EXPECT_EQ(when.year, 2026);
        EXPECT_EQ(when.month, 3);
        EXPECT_EQ(when.day, 14);
        // Hour and day also show that local time is written: in a zone away from UTC the hour
        // would differ.
        EXPECT_EQ(when.hour, 23);
        EXPECT_EQ(when.minute, 59);
        EXPECT_EQ(enableFlags(m), std::vector<signed char>(16, 0));
        EXPECT_EQ(scheduleTiming(m), 0);
        if (m.colourModes()) {
            // The first three entries point to their own index and the fourth holds 0xFFFFFFFF.
            EXPECT_EQ(pairing(m), (std::vector<std::uint32_t>{0, 1, 2, 0xFFFFFFFFu}));
        }
    }
}

// The controller has to take the number of sub-indices from the monitor: 3 gives 9 target writes
// and 5 gives 15. A fixed count would fail one of the two rounds.
TEST_F(SelfCalibrationG5Test, G5PlusCancelVisitsTheSubIndicesTheMonitorHas)
{
    for (const char* count : {"3", "5"}) {
        SCOPED_TRACE(count);
        install(worldWith(g5PlusModel().set("selfIndexCount", count)));
        // Marks every slot as prepared, so none is skipped as already cancelled and the write
        // count equals the slot count.
        arrangePrepared(kG5Plus);
        world_.journal().start();
        unsigned agentError = 99;
        Poco::SharedPtr<MonitorControl> c = controllerOf(kG5Plus);
        ASSERT_CODE(kDeviceOk, c->executeCancelProcess(nullptr, &agentError));
        const int slots = 3 * std::stoi(count);
        EXPECT_EQ(world_.journal().count("DxCtrlSetSelfCalibrationTargetV3"), slots);
        for (const Slot& slot : slotsOf(kG5Plus))
            EXPECT_EQ(targetAt(kG5Plus, slot).targetID, kCancelled) << nameOf(slot);
    }
}

// Having no targets is not a reason to refuse or to return early: the pairing, the standard
// result, the flags and the schedule are still written.
TEST_F(SelfCalibrationG5Test, G5PlusFlatCancelWithoutTargetsStillWritesTheRest)
{
    install(worldWith(g5PlusFlatModel().set("selfTargets", "0")));
    // A value other than 0, so that the 0 read at the end proves the schedule was written.
    setIdleSchedule(kG5PlusFlat, 2);
    world_.journal().start();
    unsigned agentError = 99;
    ASSERT_CODE(kDeviceOk, controllerOf(kG5PlusFlat)->executeCancelProcess(nullptr, &agentError));
    const twqz_test::SimJournal j = world_.journal();
    EXPECT_EQ(j.count("DxCtrlSetSelfCalibrationTargetV3"), 0);
    // One set of arguments is listed per call, so the size is the number of pairing writes.
    EXPECT_EQ(j.argsOf("DxCtrlSetSelfTargetPairing", 2).size(), 1u);
    EXPECT_EQ(resultAt(kG5PlusFlat, kStandard).error, 0);
    EXPECT_EQ(scheduleTiming(kG5PlusFlat), 0);
    EXPECT_EQ(j.count("DxCtrlSetEnableSelfCalibrationMode"), 1);
}

// There is no roll-back: what was written before the failure stays, and the later steps do not
// run.
TEST_F(SelfCalibrationG5Test, CancelStopsAtAFailingWriteAndLeavesTheRest)
{
    for (const Monitor& m : monitors()) {
        SCOPED_TRACE(m.kind);
        install(world());
        arrangePrepared(m);
        const std::vector<Slot> slots = slotsOf(m);
        setCurrentMode(m, m.colourModes() ? 2 : 3);
        Poco::SharedPtr<MonitorControl> c = controllerOf(m);
        // Two target writes succeed and the third fails, so positions 0 and 1 end cancelled and
        // everything from position 2 on stays prepared.
        addFault("DxCtrlSetSelfCalibrationTargetV3", 3, DXC_E_FAILURE);
        world_.journal().start();
        unsigned agentError = 99;
        EXPECT_CODE(DXC_E_FAILURE, c->executeCancelProcess(nullptr, &agentError));
        // A library failure comes back as the return code and sets agentError to 0, unlike a
        // refusal, which does the opposite.
        EXPECT_EQ(agentError, 0u);
        // The checks below read the monitor through the same library, so they have to run without
        // the fault.
        clearFaults();
        const twqz_test::SimJournal j = world_.journal();
        // One list serves all monitors: it names both schedule functions and the pairing, and a
        // function a monitor does not use counts 0 anyway.
        for (const char* f : {"DxCtrlSetSelfCalibrationResultV4", "DxCtrlSetSelfCalibrationResultTime",
                              "DxCtrlSetSelfTargetPairing", "DxCtrlSetEnableSelfCalibrationMode",
                              "DxCtrlSetSelfCalibrationSchedule", "DxCtrlSetSelfCalibrationScheduleV2"})
            EXPECT_EQ(j.count(f), 0) << f;
        for (std::size_t i = 0; i < slots.size(); ++i)
            EXPECT_EQ(targetAt(m, slots[i]).targetID, i < 2 ? kCancelled : kPrepared) << nameOf(slots[i]);
        EXPECT_EQ(resultAt(m, kStandard).error, 0xFFFF);
        EXPECT_EQ(enableFlags(m), std::vector<signed char>(16, 1));
        EXPECT_EQ(scheduleTiming(m), 1);
        // Nothing switched the mode, the failure did not either.
        EXPECT_EQ(currentMode(m), m.colourModes() ? 2 : 3);
    }
}
